/*
 * Builds the CS35 grades page from one gradebook record and sends the choices made on it back
 * through m_actions. refresh reads the record once and hands each card section a signature and a
 * builder; the signature sums up the values the builder draws, and the builders hold their own
 * copy of the record. The cards change no data themselves: menus, list callbacks and the score
 * editor call m_actions, which also holds the state of the lab being edited. For that reason a lab
 * action must come before openEditor, which asks m_actions what to show.
 */
#include "grades/views/cs35_grades_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMenu>

#include "catalog/app_theme.h"
#include "grades/model/cs35_grading_catalog.h"
#include "grades/model/grade_number.h"
#include "grades/model/grade_page_rules.h"
#include "grades/model/gradebook_json.h"
#include "kit/menu_text.h"
#include "kit/rich_panels.h"
#include "kit/tints.h"
#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"

using platform::FontWeight;
using platform::withOpacity;

namespace {

// The words and icon of one state. The chip title can be shorter than the menu title, as it is for
// working; the other two states use the same words in both.
struct StateLook {
    QString menuTitle;
    QString chipTitle;
    QString symbol;
};

StateLook lookOf(CS35StandardState state)
{
    // There is no default case, so the compiler can warn when a state is added. The return after
    // the switch serves only values outside the enum.
    switch (state) {
    case CS35StandardState::notStarted:
        return { QObject::tr("Not started"), QObject::tr("Not started"), QStringLiteral("circle") };
    case CS35StandardState::working:
        return { QObject::tr("Working on it"), QObject::tr("Working"), QStringLiteral("circle.dashed") };
    case CS35StandardState::qualified:
        return { QObject::tr("Qualified"), QObject::tr("Qualified"),
            QStringLiteral("checkmark.circle.fill") };
    }
    return {};
}

QColor chipColor(CS35StandardState state)
{
    switch (state) {
    case CS35StandardState::notStarted:
        return AppPalette::secondaryInk();
    case CS35StandardState::working:
        return AppPalette::supporting();
    case CS35StandardState::qualified:
        return AppPalette::green();
    }
    return AppPalette::secondaryInk();
}

QString standardCode(int id)
{
    // Pads to two digits with a zero: 7 becomes S07 and 21 becomes S21.
    return QStringLiteral("S%1").arg(id, 2, 10, QLatin1Char('0'));
}

// Both ends of the range count. The states are joined without a separator, so the position in the
// string tells which standard changed; this holds while every state's number has one digit.
QString statesSignature(const CS35Gradebook& book, int from, int to)
{
    QString signature;
    for (int id = from; id <= to; ++id)
        signature += QString::number(int(book.state(id)));
    return signature;
}

QString countsSignature(const CS35Gradebook& book)
{
    // Seventeen significant digits tell any two different averages apart, so even a change too
    // small to show alters the signature. The dash keeps having no labs distinct from an average
    // of 0.
    const auto labs = book.labAverage();
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(book.targetLetter)
        .arg(book.qualifiedCount())
        .arg(book.qualifiedStarCount())
        .arg(labs ? QString::number(*labs, 'g', 17) : QStringLiteral("-"))
        .arg(book.currentLetter());
}

} // namespace

CS35GradesView::CS35GradesView(GradebookBinding<CS35Gradebook> gradebook, bool isInSchedule,
    const platform::Clock& clock, QWidget* parent)
    : GradeScreen(parent)
    , m_actions(refreshingBinding(std::move(gradebook), this), clock)
    , m_isInSchedule(isInSchedule)
{
    setObjectName(QStringLiteral("cs35GradesView"));
    // Comes last because refresh reads m_actions and m_isInSchedule, which the initializer list
    // has set by then.
    refresh();
}

void CS35GradesView::refresh()
{
    // One copy of the record serves the whole pass, so the sections show the same state. The
    // builders below capture it by value and do not depend on this local.
    const CS35Gradebook book = m_actions.gradebook().get();
    SectionStack* s = sections();
    showHeading(SupportedGradeCourse::cs35, QStringLiteral("CPSC 035 · FALL 2026"), tr("Data Structures and Algorithms"),
        tr("Standards and lab tracking"), QStringLiteral("CS35"), m_isInSchedule);
    // The summary and the target card share this signature because between them they draw on the
    // target letter, the two counts, the lab average and the letter reached. A further value shown
    // on either must be added to countsSignature.
    const QString counts = countsSignature(book);
    s->setSection(2, counts, [this, book] { return buildSummary(book); });
    s->setSection(3, counts, [this, book] { return buildTargetCard(book); });
    // The encoded scores are the signature here, since the card lists the single labs: two
    // different lists can have the same average.
    s->setSection(4, gradebookjson::writeEntries(book.labScores).value_or(QString()),
        [this, book] { return buildLabsCard(book); });
    // Together the two ranges cover ids 0 to 21, split at the first final-exam standard. They must
    // match the split in buildStandards, or a card could change state without its section's
    // signature changing.
    s->setSection(
        5, statesSignature(book, 0, CS35GradingCatalog::firstFinalExamStandardID - 1), [this, book] {
            return buildStandards(
                book, tr("SEMESTER STANDARDS"), tr("Quizzes, makeups, and reflection attempts"), false);
        });
    s->setSection(6, statesSignature(book, CS35GradingCatalog::firstFinalExamStandardID, 21), [this, book] {
        return buildStandards(book, tr("FINAL-EXAM STANDARDS"), tr("First assessed on the final exam"), true);
    });
    showResetButton(7, tr("Reset CS35 grades"), tr("Reset all CS35 grade data?"),
        tr("This clears every standard status and every lab score."), [this] { m_actions.reset(); });
}

QWidget* CS35GradesView::buildSummary(const CS35Gradebook& book)
{
    const auto labs = book.labAverage();
    // The totals 22 and 9 are written into the text, so a change in the number of standards must
    // be made here too. Without labs a dash stands in place of the percentage.
    const QList<GradeSummaryMetric> metrics = {
        { QStringLiteral("%1/22").arg(book.qualifiedCount()), QStringLiteral("QQ"),
            QStringLiteral("checkmark.seal.fill") },
        { QStringLiteral("%1/9").arg(book.qualifiedStarCount()), QStringLiteral("STAR"),
            QStringLiteral("star.fill") },
        { labs ? gradeNumber(*labs) + QStringLiteral("%") : QString(QChar(0x2014)), tr("LAB AVG."),
            QStringLiteral("chart.bar.fill") },
    };
    return gradeSummaryCard(
        book.currentLetter(), tr("CURRENT"), tr("Highest row achieved"), 19,
        tr("All three requirements in a row must be met. STAR standards also count toward total QQ."),
        metrics,
        [] {
            return QList<QColor> { AppPalette::plum(), withOpacity(AppPalette::accent(), 0.9) };
        },
        0.2, 0.18);
}

QWidget* CS35GradesView::buildTargetCard(const CS35Gradebook& book)
{
    const CS35GradeThreshold target = cs35TargetRow(book);
    const CS35Shortfall missing = cs35Shortfall(book);
    auto* card = new GradeCard(15);
    card->setObjectName(QStringLiteral("targetCard"));
    auto* header = new QHBoxLayout;
    header->addWidget(symbolLabel(QStringLiteral("scope"), tr("TARGET"),
        roundedTextFont(11, FontWeight::Bold, 1.1), &AppPalette::secondaryInk, false, card));
    header->addStretch(1);
    auto* menuButton = new FilledButton(
        QStringLiteral("chevron.up.chevron.down"), target.letter, roundedTextFont(15, FontWeight::Bold),
        [] { return QColor(Qt::white); }, &prominentFill, 17, QMargins(13, 8, 13, 8), card);
    menuButton->setObjectName(QStringLiteral("targetMenuButton"));
    // The letter chosen is said with the name, as a picker says its value (a description of a
    // single letter is left unsaid by screen readers).
    menuButton->setAccessibleName(tr("Target letter, %1").arg(target.letter));
    menuButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    menuButton->setFixedSize(menuButton->sizeHint());
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("targetMenu"));
    QAction* chosenLetter = nullptr;
    for (const CS35GradeThreshold& row : CS35GradingCatalog::thresholds()) {
        QAction* action = addLiteralAction(menu, row.letter);
        if (row.letter == target.letter) {
            action->setIcon(platform::symbolIcon(QStringLiteral("checkmark"), AppPalette::ink(), 14));
            chosenLetter = action;
        }
        // The letter is copied into the handler, which runs after the loop and its reference are
        // gone.
        connect(action, &QAction::triggered, this,
            [this, letter = row.letter] { m_actions.chooseTargetLetter(letter); });
    }
    // The menu is the context object, so the connection ends with it and the handler cannot run on
    // a deleted menu.
    connect(menuButton, &QAbstractButton::clicked, menu,
        [menu, menuButton, chosenLetter] { popUpMenuBelow(menu, menuButton, chosenLetter); });
    header->addWidget(menuButton);
    card->stack()->addLayout(header);

    // Shows either one line saying that all is met, or three tiles. A tile appears even for a
    // requirement already met, with its flag set, so the row keeps three equal columns.
    if (missing.isMet()) {
        auto* met = symbolLabel(QStringLiteral("checkmark.circle.fill"),
            tr("You currently meet every requirement for %1.").arg(target.letter),
            roundedTextFont(14, FontWeight::Bold), &AppPalette::green, true, card);
        met->setObjectName(QStringLiteral("targetStatus"));
        card->stack()->addWidget(met);
    } else {
        auto* need = new ThemedLabel(tr("To reach %1, you still need:").arg(target.letter),
            roundedTextFont(14, FontWeight::Bold), &AppPalette::ink, true, card);
        need->setObjectName(QStringLiteral("targetStatus"));
        card->stack()->addWidget(need);
        auto* tiles = new QHBoxLayout;
        tiles->setSpacing(9);
        tiles->addWidget(remainingMetric(missing.qq, QStringLiteral("QQ"), missing.qq == 0, card), 1);
        tiles->addWidget(remainingMetric(missing.star, QStringLiteral("STAR"), missing.star == 0, card), 1);
        tiles->addWidget(remainingMetric(missing.lab, QStringLiteral("% LAB"), missing.lab <= 0, card), 1);
        card->stack()->addLayout(tiles);
    }

    auto* progress = new QVBoxLayout;
    progress->setSpacing(8);
    progress->addWidget(
        targetProgressRow(tr("Total QQ"), book.qualifiedCount(), target.totalQQ, &AppPalette::accent, card));
    progress->addWidget(targetProgressRow(
        tr("STAR"), book.qualifiedStarCount(), target.totalSTAR, &AppPalette::supporting, card));
    // A record without labs counts as 0 in this row, while the summary shows a dash and the lab
    // card a sentence for the same case.
    progress->addWidget(targetProgressRow(tr("Lab average"), book.labAverage().value_or(0),
        target.labAndParticipation, &AppPalette::blue, card));
    card->stack()->addLayout(progress);
    return card;
}

QWidget* CS35GradesView::buildLabsCard(const CS35Gradebook& book)
{
    const auto average = book.labAverage();
    ScoreListCardContent c;
    c.objectName = QStringLiteral("labScoresCard");
    c.caption = tr("LAB SCORES");
    c.averageLineName = QStringLiteral("labAverageLine");
    c.averageLine = average ? tr("Average: %1%").arg(gradeNumber(*average)) : tr("No lab scores yet");
    c.emptySymbol = QStringLiteral("flask.fill");
    c.emptyTitle = tr("Add each lab as it is graded");
    c.emptyDetail = tr("TamberPlan will calculate the arithmetic mean automatically.");
    c.footnoteSymbol = QStringLiteral("info.circle");
    c.footnote = tr("The published page combines lab average and participation but does not provide a separate "
                    "participation formula. This estimate uses the unweighted mean of the lab percentages you enter.");
    c.scores = book.labScores;  // every lab counts: none is dropped
    // addLab has to come first: openEditor shows what m_actions.editor() holds and returns at once
    // when that is empty.
    c.onAdd = [this] {
        m_actions.addLab();
        openEditor();
    };
    c.onEdit = [this](const GradeScoreEntry& lab) {
        m_actions.editLab(lab);
        openEditor();
    };
    // Goes by id rather than list position, and without opening the editor.
    c.onDelete = [this](const QUuid& id) { m_actions.deleteLab(id); };
    return scoreListCard(c);
}

QWidget* CS35GradesView::buildStandards(
    const CS35Gradebook& book, const QString& title, const QString& subtitle, bool finalExam)
{
    auto* box = new QWidget;
    box->setObjectName(finalExam ? QStringLiteral("finalStandards") : QStringLiteral("semesterStandards"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(gradeCaption(title, 1.2, box));
    titles->addWidget(new ThemedLabel(
        subtitle, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true, box));
    stack->addLayout(titles);
    for (const CS35StandardDefinition& standard : CS35GradingCatalog::standards()) {
        // Both sides are truth values, so each standard lands in exactly one of the two sections.
        // The boundary id itself gives true and goes with the final-exam ones.
        if ((standard.id >= CS35GradingCatalog::firstFinalExamStandardID) == finalExam)
            stack->addWidget(buildStandardCard(book, standard.id));
    }
    return box;
}

QWidget* CS35GradesView::buildStandardCard(const CS35Gradebook& book, int id)
{
    // The id doubles as the index into the catalog, so the standards must be stored in id order,
    // starting at 0 without gaps.
    const CS35StandardDefinition& standard = CS35GradingCatalog::standards().at(id);
    const CS35StandardState state = book.state(id);
    auto* card = new RoundedPanel(19, &AppPalette::card);
    card->setObjectName(QStringLiteral("standardCard%1").arg(id));
    // The state is fixed when the card is built, while the colour is looked up on each call. A
    // change of state therefore needs a new card, which the states signature accounts for.
    card->setOutline([state]() -> QColor {
        return state == CS35StandardState::qualified ? withOpacity(AppPalette::green(), 0.45) : strokeTint();
    });
    auto* stack = new QVBoxLayout(card);
    stack->setContentsMargins(15, 15, 15, 15);
    stack->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(9);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    mono.setBold(true);
    const QString code = standardCode(id);
    header->addWidget(new ThemedLabel(code, mono, &AppPalette::ink, false, card));
    if (standard.isStar) {
        auto* star = new RoundedPanel(
            10, [] { return withOpacity(AppPalette::supporting(), AppPalette::isDarkMode() ? 0.2 : 0.58); },
            card);
        star->setObjectName(QStringLiteral("starBadge"));
        auto* starRow = new QHBoxLayout(star);
        starRow->setContentsMargins(8, 4, 8, 4);
        starRow->addWidget(symbolLabel(
            QStringLiteral("star.fill"), QStringLiteral("STAR"), roundedTextFont(9, FontWeight::Bold),
            [] { return AppPalette::isDarkMode() ? AppPalette::supporting() : AppPalette::ink(); }, false,
            star));
        header->addWidget(star);
    }
    header->addStretch(1);

    const StateLook look = lookOf(state);
    auto* chip = new FilledButton(
        look.symbol, look.chipTitle, roundedTextFont(10, FontWeight::Bold),
        [state] { return chipColor(state); },
        [state] { return withOpacity(chipColor(state), AppPalette::isDarkMode() ? 0.16 : 0.1); }, 13,
        QMargins(9, 6, 9, 6), card);
    chip->setObjectName(QStringLiteral("statusMenuButton"));
    // Names the standard, since a page of chips that speak only a state would sound alike. The
    // description uses the longer menu wording, "Working on it" for a chip that shows "Working".
    chip->setAccessibleName(code + QStringLiteral(" status"));
    chip->setAccessibleDescription(look.menuTitle);
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chip->setFixedSize(chip->sizeHint());
    auto* menu = new QMenu(chip);
    menu->setObjectName(QStringLiteral("statusMenu"));
    QAction* chosenState = nullptr;
    // The current state shows a checkmark instead of its own symbol, and its action is passed to
    // popUpMenuBelow as the chosen one.
    for (CS35StandardState option : kAllCS35StandardStates) {
        const StateLook optionLook = lookOf(option);
        QAction* action = addLiteralAction(menu,
            platform::symbolIcon(
                option == state ? QStringLiteral("checkmark") : optionLook.symbol, AppPalette::ink(), 14),
            optionLook.menuTitle);
        if (option == state)
            chosenState = action;
        connect(action, &QAction::triggered, this,
            [this, id, option] { m_actions.setStandardState(id, option); });
    }
    connect(chip, &QAbstractButton::clicked, menu,
        [menu, chip, chosenState] { popUpMenuBelow(menu, chip, chosenState); });
    header->addWidget(chip);
    stack->addLayout(header);

    stack->addWidget(new ThemedLabel(
        standard.description, roundedTextFont(13, FontWeight::Medium), &AppPalette::ink, true, card));

    auto* pills = new QHBoxLayout;
    pills->setSpacing(7);
    // Each chance is one painted pill: a card shows two or three, and the page 22 cards.
    const SymbolTextPill::Look pillLook{10, &AppPalette::softTint, QMargins(6, 7, 6, 7), 4, symbolPointsBesideText(8),
        QSize(11, 11), roundedTextFont(8, FontWeight::Bold), &AppPalette::secondaryInk, 0.65};
    const auto addPill = [&](const QString& text, const QString& symbol) {
        auto* pill = new SymbolTextPill(symbol, text, pillLook, card);
        pill->setObjectName(QStringLiteral("chancePill"));
        pills->addWidget(pill, 1);
    };
    addPill(standard.firstChance, QStringLiteral("1.circle.fill"));
    // The icon belongs to the kind of chance, not to its position, so a card with a reflection
    // deadline but no second chance shows the arrow right after the first pill.
    if (standard.secondChance)
        addPill(*standard.secondChance, QStringLiteral("2.circle.fill"));
    if (standard.reflectionDeadline)
        addPill(*standard.reflectionDeadline, QStringLiteral("arrow.clockwise.circle.fill"));
    stack->addLayout(pills);
    return card;
}

void CS35GradesView::openEditor()
{
    // Empty when no edit has been started, and then there is nothing to present.
    const auto configuration = m_actions.editor();
    if (!configuration)
        return;
    // Left empty for a new lab, which has nothing stored to delete. An existing id marks an edit,
    // and only then is the delete callback filled in.
    std::function<void()> onDelete;
    if (configuration->existingID)
        onDelete = [this] { m_actions.deleteEditedLab(); };
    // The editor reports back through these callbacks: saving passes the name and value on, and
    // closing lets m_actions know that the edit is over.
    presentEditor(
        *configuration, [this](const QString& name, double value) { m_actions.saveLab(name, value); },
        onDelete, [this] { m_actions.editorClosed(); });
}
