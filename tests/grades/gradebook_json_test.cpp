// Reading, writing and migrating the four stored gradebook texts.
#include <gtest/gtest.h>

#include "grade_fixtures.h"
#include "grades/model/cs35_gradebook.h"
#include "grades/model/weighted_gradebooks.h"

using namespace gradetest;

namespace {

// Written in upper case, the form in which ids are saved, so it can be compared with encoded text
// directly.
const QString kLabID = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");

TEST(GradebookJson, TextsThatDoNotReadGiveTheDefaultRecordOfEachKind)
{
    // An unset text, an empty object, broken JSON, and JSON whose top level is not an object. The
    // tolerant reader reports no failure for these: the caller simply gets a fresh record.
    const QStringList texts = { QString(), QStringLiteral("{}"), QStringLiteral("not json"),
        QStringLiteral("[1,2]"), QStringLiteral("null") };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CS35Gradebook::decode(text), CS35Gradebook {});
        EXPECT_EQ(Math27Gradebook::decode(text), Math27Gradebook {});
        EXPECT_EQ(Econ001Gradebook::decode(text), Econ001Gradebook {});
        EXPECT_EQ(Philosophy001TGradebook::decode(text), Philosophy001TGradebook {});
    }
    // The empty object is a complete CS35 record, but lacks the others' required members.
    EXPECT_TRUE(CS35Gradebook::decodeStrict(QStringLiteral("{}")));
    // The strict reader returns nothing on failure and puts the name of the offending member in
    // the message.
    QString error;
    EXPECT_FALSE(Math27Gradebook::decodeStrict(QStringLiteral("{}"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("homeworkScores"))) << error.toStdString();
}

TEST(GradebookJson, OneBadMemberLosesTheWholeTextInTheTolerantReaderAndIsNamedByTheStrictOne)
{
    // The kind picks the record type in the loop below, and errorMentions is a part of the
    // message, so its full wording may change freely.
    struct Case {
        const char* text;
        const char* kind;
        const char* errorMentions;
    };
    // A required member that is null fails like a missing one. Values are not converted: the text
    // "90" is no number and 4 is no letter. A bad value deep inside, such as an entry's id or a
    // state name, fails the whole text as well.
    const Case cases[] = {
        { R"({"assessmentScores":{"finalExam":90},"participationPercentage":50})", "math27",
            "homeworkScores" },
        { R"({"homeworkScores":null,"assessmentScores":{}})", "math27", "homeworkScores" },
        { R"({"homeworkScores":[],"assessmentScores":{"finalExam":"90"}})", "math27", "finalExam" },
        { R"({"assessmentScores":{"midterm":70}})", "econ001", "problemSetScores" },
        { R"({"problemSetScores":[{"id":"nope","name":"P","percentage":1}],"assessmentScores":{}})",
            "econ001", "id" },
        { R"({"lastUpdated":811080000})", "phil001t", "assessmentScores" },
        { R"({"assessmentScores":{},"lastUpdated":"today"})", "phil001t", "lastUpdated" },
        { R"({"standardStates":{"3":"done"},"targetLetter":"B"})", "cs35", "done" },
        { R"({"labScores":[{"id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","name":"Lab 1"}]})", "cs35",
            "percentage" },
        { R"({"targetLetter":4})", "cs35", "targetLetter" },
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        QString error;
        const QString kind = QString::fromLatin1(c.kind);
        // Starts as true, so that only a real failure from one of the strict readers can satisfy
        // the check after the branches.
        bool strictRead = true;
        if (kind == QLatin1String("math27")) {
            // Equal to the default record means that nothing is rescued: in the first row the
            // valid finalExam score of 90 is lost along with the rest.
            EXPECT_EQ(Math27Gradebook::decode(text), Math27Gradebook {});
            strictRead = Math27Gradebook::decodeStrict(text, &error).has_value();
        } else if (kind == QLatin1String("econ001")) {
            EXPECT_EQ(Econ001Gradebook::decode(text), Econ001Gradebook {});
            strictRead = Econ001Gradebook::decodeStrict(text, &error).has_value();
        } else if (kind == QLatin1String("phil001t")) {
            EXPECT_EQ(Philosophy001TGradebook::decode(text), Philosophy001TGradebook {});
            strictRead = Philosophy001TGradebook::decodeStrict(text, &error).has_value();
        } else {
            // Any kind not named above lands here, so a new record type needs its own branch or
            // its text would be read as CS35.
            EXPECT_EQ(CS35Gradebook::decode(text), CS35Gradebook {});
            strictRead = CS35Gradebook::decodeStrict(text, &error).has_value();
        }
        EXPECT_FALSE(strictRead);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.errorMentions))) << error.toStdString();
    }
}

TEST(GradebookJson, LegacyLabAverageMigratesToOneLabWithAnIdThatEveryReadShares)
{
    // An empty lab together with reads set means that the text is valid but there was nothing to
    // migrate.
    struct Case {
        const char* text;
        std::optional<double> lab; // the migrated lab's percentage, if any
        bool reads;
    };
    // The migration clamps by itself, so 130 becomes 100 even in the strict reader. Zero, a
    // negative number and null create no lab, which keeps an unused old average from counting as a
    // score of 0. In the last row the lab list is empty, so the legacy member is read, and its
    // wrong type fails the text.
    const Case cases[] = {
        { R"({"labAndParticipationPercentage":91})", 91, true },
        { R"({"labAndParticipationPercentage":130})", 100, true },
        { R"({"labAndParticipationPercentage":0})", std::nullopt, true },
        { R"({"labAndParticipationPercentage":-3})", std::nullopt, true },
        { R"({"labAndParticipationPercentage":null})", std::nullopt, true },
        { R"({"labScores":[],"labAndParticipationPercentage":"91"})", std::nullopt, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const auto book = CS35Gradebook::decodeStrict(text);
        // Must stop the test on a mismatch, since the lines below dereference the book.
        ASSERT_EQ(book.has_value(), c.reads);
        if (!book)
            continue;
        if (!c.lab) {
            EXPECT_TRUE(book->labScores.isEmpty());
            continue;
        }
        ASSERT_EQ(book->labScores.size(), 1);
        EXPECT_EQ(book->labScores[0].name, QStringLiteral("Previous lab average"));
        EXPECT_EQ(book->labScores[0].percentage, *c.lab);
        // The same text reads to the same id every time, so an edit or a delete finds it.
        EXPECT_EQ(CS35Gradebook::decode(text).labScores[0].id, book->labScores[0].id);
        // The stored text holds no id for the migrated lab, so the reader has to supply one; a
        // null id would not identify the lab.
        EXPECT_FALSE(book->labScores[0].id.isNull());
    }
    // A different legacy value gives a different id, so the id is not one constant shared by all
    // migrated labs.
    EXPECT_NE(
        CS35Gradebook::decode(QStringLiteral(R"({"labAndParticipationPercentage":91})")).labScores[0].id,
        CS35Gradebook::decode(QStringLiteral(R"({"labAndParticipationPercentage":92})")).labScores[0].id);

    // Beside recorded labs the legacy member is never looked at, whatever its type.
    const auto withLabs = CS35Gradebook::decodeStrict(QStringLiteral(
        R"({"labScores":[{"id":"%1","name":"Lab 1","percentage":80}],"labAndParticipationPercentage":"x"})")
                                                          .arg(kLabID));
    ASSERT_TRUE(withLabs);
    ASSERT_EQ(withLabs->labScores.size(), 1);
    EXPECT_EQ(withLabs->labScores[0].name, QStringLiteral("Lab 1"));

    // Written back, the legacy member is gone and the lab stays.
    const auto migrated = CS35Gradebook::decode(QStringLiteral(R"({"labAndParticipationPercentage":91})"));
    // encode returns an optional, empty when the record cannot be written, hence the dereference.
    const QString written = *migrated.encode();
    EXPECT_FALSE(written.contains(QStringLiteral("labAndParticipationPercentage")));
    // The id is now written in labScores and read from there, so the lab keeps its identity after
    // the legacy member has gone.
    EXPECT_EQ(CS35Gradebook::decode(written), migrated);
}

TEST(GradebookJson, EachRecordWritesOneCompactTextInMemberOrder)
{
    CS35Gradebook cs35;
    // Standard keys are written in numeric order, "7" before "12"; sorted as text they would come
    // out the other way round. A fixed order keeps equal records equal as text.
    cs35.standardStates = { { QStringLiteral("12"), CS35StandardState::working },
        { QStringLiteral("7"), CS35StandardState::qualified } };
    cs35.labScores = { GradeScoreEntry { QUuid(kLabID), QStringLiteral("Lab 1"), 88.5 } };
    cs35.targetLetter = QStringLiteral("A-");
    // Times are written as seconds since the start of 2001 in UTC, which makes this one 811080000.
    cs35.lastUpdated = editTime();

    Math27Gradebook math;
    math.homeworkScores = { GradeScoreEntry { QUuid(kLabID), QStringLiteral("Homework 1"), 95 } };
    math.assessmentScores = { { QStringLiteral("firstMidterm"), 82.5 } };
    math.lastUpdated = editTime();

    Philosophy001TGradebook phil;
    // The expected text has firstExam before attendance, so assessments follow neither the
    // alphabet nor the order used here.
    phil.assessmentScores = { { QStringLiteral("attendance"), 100 }, { QStringLiteral("firstExam"), 90 } };
    phil.lastUpdated = editTime();

    // Filled in by position: id, name, percentage. The number is passed as text because its form
    // is under test: 88.5 keeps its fraction, while 95 is written without one.
    const QString entryText = QStringLiteral(R"({"id":"%1","name":"%2","percentage":%3})");
    EXPECT_EQ(*cs35.encode(),
        QStringLiteral(R"({"standardStates":{"7":"qualified","12":"working"},"labScores":[)")
            + entryText.arg(kLabID, QStringLiteral("Lab 1"), QStringLiteral("88.5"))
            + QStringLiteral(R"(],"targetLetter":"A-","lastUpdated":811080000})"));
    EXPECT_EQ(*math.encode(),
        QStringLiteral(R"({"homeworkScores":[)")
            + entryText.arg(kLabID, QStringLiteral("Homework 1"), QStringLiteral("95"))
            + QStringLiteral(R"(],"assessmentScores":{"firstMidterm":82.5},"lastUpdated":811080000})"));
    // Empty lists and maps are written out, because the reader requires those members. The unset
    // edit time is left out and not written as null.
    EXPECT_EQ(
        *Econ001Gradebook {}.encode(), QStringLiteral(R"({"problemSetScores":[],"assessmentScores":{}})"));
    EXPECT_EQ(*phil.encode(),
        QStringLiteral(R"({"assessmentScores":{"firstExam":90,"attendance":100},"lastUpdated":811080000})"));
    EXPECT_EQ(*CS35Gradebook {}.encode(),
        QStringLiteral(R"({"standardStates":{},"labScores":[],"targetLetter":"A"})"));

    // Written records read back equal.
    EXPECT_EQ(CS35Gradebook::decode(*cs35.encode()), cs35);
    EXPECT_EQ(Math27Gradebook::decode(*math.encode()), math);
    EXPECT_EQ(Philosophy001TGradebook::decode(*phil.encode()), phil);
    Econ001Gradebook econ;
    econ.problemSetScores = { entry(1, QStringLiteral("Problem set 1"), 88) };
    econ.assessmentScores = { { QStringLiteral("podcast"), 77.25 } };
    // Adds 1.234 seconds, so the stored time has a fraction; rounding it to whole seconds would
    // break the equality below.
    econ.lastUpdated = editTime().addMSecs(1234);
    EXPECT_EQ(Econ001Gradebook::decode(*econ.encode()), econ);
}

TEST(GradebookJson, IdsReadInEitherCaseAndWriteUpperCase)
{
    // The two raw literals join into one text before arg puts in the lower-case id.
    const QString text = QStringLiteral(R"({"homeworkScores":[{"id":"%1","name":"H","percentage":50}],)"
                                        R"("assessmentScores":{},"participationPercentage":null})")
                             .arg(kLabID.toLower());
    const auto book = Math27Gradebook::decodeStrict(text);
    ASSERT_TRUE(book);
    // An explicit null reads as not recorded, the same as leaving the member out.
    EXPECT_FALSE(book->participationPercentage);
    EXPECT_TRUE(book->encode()->contains(kLabID));
    // Together with the line above this shows that the id is rewritten in upper case and does not
    // keep the case it was read in.
    EXPECT_FALSE(book->encode()->contains(kLabID.toLower()));
}

TEST(GradebookJson, StrictReadersKeepWhatTheTolerantOnesCleanUp)
{
    const QString text
        = QStringLiteral(R"({"homeworkScores":[],"assessmentScores":{"quiz":40,"finalExam":120}})");
    // The strict reader checks form and types, not ranges or the catalog: the unknown "quiz" and
    // the 120 both come through. Code that uses it directly has to normalize the record itself.
    const auto strict = Math27Gradebook::decodeStrict(text);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->assessmentScores.value(QStringLiteral("quiz")), 40);
    EXPECT_EQ(strict->assessmentScores.value(QStringLiteral("finalExam")), 120);
    const Math27Gradebook tolerant = Math27Gradebook::decode(text);
    // The same text through the tolerant reader loses "quiz", and finalExam drops from 120 to 100.
    EXPECT_EQ(tolerant.assessmentScores, (QHash<QString, double> { { QStringLiteral("finalExam"), 100 } }));
}

TEST(GradebookJson, ARecordThatJsonCannotHoldIsNotWritten)
{
    Math27Gradebook math;
    // JSON has no form for NaN, so encode gives back nothing and no damaged text can replace a
    // good stored one.
    math.participationPercentage = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(math.encode());
    CS35Gradebook cs35;
    // An edit time that is present but invalid. It blocks the write, unlike an absent one, which
    // is simply left out.
    cs35.lastUpdated = QDateTime();
    EXPECT_FALSE(cs35.encode());
}

} // namespace
