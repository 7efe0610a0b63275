/*
 * Plans a set of timetable pictures, has a Python script draw them, and reads the pictures and the
 * script's account of them back into memory. The plan is written as JSON next to the results and
 * doubles as the cache key: when the stored plan has the same bytes and a drawn list exists, the
 * script is not run. Control goes from picking sections to writing the plan, running the script
 * and pairing its list with the planned pictures by position. The truth file is then built from
 * the sections picked here, with just the file names taken from the script.
 */
#include "rendered_timetable_pictures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

QJsonObject sectionJson(const TimetableGridSection& s)
{
    QJsonArray meetings;
    for (const CourseMeeting& m : s.option.meetings)
        meetings.append(QJsonObject{{"weekday", m.weekday}, {"start", m.startMinutes}, {"end", m.endMinutes},
                                    {"location", m.location}});
    return QJsonObject{{"code", s.course.code}, {"section", s.option.sectionLabel}, {"title", s.course.title},
                       {"meetings", meetings}};
}

// A missing value, or a list without exactly four numbers' places, becomes a null rectangle. The
// order is that of QRectF: x, y, width, height.
QRectF rectOf(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (a.size() != 4)
        return {};
    return QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
}

// Turns one reported line into the form a text recogniser would return, with full confidence
// because the text is known and not read.
platform::RecognizedTextLine lineOf(const QJsonObject& o)
{
    platform::RecognizedTextLine line;
    line.text = o.value("text").toString();
    line.confidence = 1.0;
    line.boundingBox = rectOf(o.value("box"));
    // One rectangle per character as drawn; characters outside the basic plane take two units.
    const QJsonArray chars = o.value("chars").toArray();
    // This counts whole characters, while characterBoxes grows by UTF-16 units, so that box n
    // belongs to text[n]. For "a", an emoji and "b" the script gives three boxes and the line gets
    // four, the emoji's twice. A missing box becomes a null rectangle, which keeps the lengths
    // equal.
    qsizetype i = 0;
    for (char32_t c : line.text.toUcs4()) {
        const QRectF r = i < chars.size() ? rectOf(chars[i]) : QRectF();
        line.characterBoxes.append(r);
        if (QChar::requiresSurrogates(c))
            line.characterBoxes.append(r);
        ++i;
    }
    return line;
}

}  // namespace

QStringList renderedTimetableKinds()
{
    return {QStringLiteral("desktop"), QStringLiteral("photo"), QStringLiteral("zoom"), QStringLiteral("pastel"),
            QStringLiteral("degraded"), QStringLiteral("degraded-magick"), QStringLiteral("degraded-defocus")};
}

QStringList renderedTimetableKinds(bool heldOut)
{
    QStringList kinds = renderedTimetableKinds();
    // The second and third ways of degrading are tuned on only; "degraded" holds the held-out
    // degraded pictures.
    if (heldOut) {
        // Both removed kinds stand at the end of the list, so the other kinds keep their index in
        // both variants. That index goes into the seeds and section counts.
        kinds.removeAll(QStringLiteral("degraded-magick"));
        kinds.removeAll(QStringLiteral("degraded-defocus"));
    }
    return kinds;
}

std::variant<QList<RenderedTimetablePicture>, QString> renderTimetablePictures(const QList<Course>& catalog,
                                                                                int perKind, bool heldOut,
                                                                                const QString& folder,
                                                                                const QStringList& kinds)
{
    const QStringList all = renderedTimetableKinds(heldOut);
    const QString variant = heldOut ? QStringLiteral("held-out") : QStringLiteral("tuning");
    QList<RenderedTimetablePicture> pictures;
    QJsonArray plan;
    // k runs over all kinds of the variant, even those skipped, so a picture has the same seed and
    // name whether its kind is asked for alone or with the rest.
    for (qsizetype k = 0; k < all.size(); ++k) {
        if (!kinds.isEmpty() && !kinds.contains(all[k]))
            continue;
        for (int i = 0; i < perKind; ++i) {
            RenderedTimetablePicture p;
            p.kind = all[k];
            p.heldOut = heldOut;
            // The third held-out photo is "held-out-photo-03". The script's list is checked
            // against these names later.
            p.name = QStringLiteral("%1-%2-%3").arg(variant, p.kind).arg(i + 1, 2, 10, QLatin1Char('0'));
            // Some desktop weeks run Sunday to Saturday; every other grid Monday to Friday.
            const bool sevenDays = p.kind == u"desktop" && i % 3 == 2;
            // Each kind has a block of 100 seeds, so seeds stay distinct up to 100 pictures per
            // kind. The held-out photo (k = 1) with i = 2 gets 70000 + 100 + 2 = 70102.
            const unsigned seed = (heldOut ? 70000u : 30000u) + unsigned(k) * 100u + unsigned(i);
            // Asks for 3 to 6 sections; k = 1 and i = 2 ask for 3 + 3 % 4 = 6.
            p.sections = pickTimetableSections(catalog, 3 + (i + int(k)) % 4, seed, sevenDays);
            QJsonArray sections;
            for (const TimetableGridSection& s : p.sections)
                sections.append(sectionJson(s));
            plan.append(QJsonObject{{"name", p.name}, {"kind", p.kind}, {"variant", variant}, {"seed", int(seed)},
                                    {"sevenDays", sevenDays}, {"sections", sections}});
            // The plan and this list grow together, and their common order is what pairs the
            // results with the pictures further down.
            pictures.append(p);
        }
    }

    const QDir dir(folder);
    if (!QDir().mkpath(dir.path()))
        return QStringLiteral("cannot create %1").arg(dir.path());
    // The plan names the renderer's own text too, so that a changed renderer draws again.
    QFile script(QStringLiteral(TAMBER_GRID_RENDERER));
    if (!script.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(script.fileName());
    const QString renderer = QString::fromLatin1(QCryptographicHash::hash(script.readAll(), QCryptographicHash::Sha1).toHex());
    // The bytes are compared as they are. That works because QJsonObject writes its keys in sorted
    // order, so equal plans give equal text.
    const QByteArray planBytes =
        QJsonDocument(QJsonObject{{"renderer", renderer}, {"pictures", plan}}).toJson(QJsonDocument::Compact);
    // The variant is part of both file names, so the tuning and the held-out set can share a
    // folder without displacing each other's plan.
    QFile planFile(dir.filePath(QStringLiteral("plan-%1.json").arg(variant)));
    const QString drawnPath = dir.filePath(QStringLiteral("drawn-%1.json").arg(variant));
    const bool drawnBefore = planFile.open(QIODevice::ReadOnly) && planFile.readAll() == planBytes && QFile::exists(drawnPath);
    planFile.close();
    if (!drawnBefore) {
        // The old list goes before the new plan is written. Otherwise a run broken off in between
        // would leave a matching plan beside a stale list, and the next run would take it for
        // drawn.
        QFile::remove(drawnPath);
        if (!planFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || planFile.write(planBytes) != planBytes.size())
            return QStringLiteral("cannot write %1").arg(planFile.fileName());
        // Closing flushes the plan to disk, where the script reads it.
        planFile.close();
        QProcess python;
        python.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        python.start(QStringLiteral(TAMBER_PYTHON3),
                     {QStringLiteral(TAMBER_GRID_RENDERER), planFile.fileName(), dir.path(), drawnPath});
        // There is no time limit, as drawing may take long. A script that cannot be started makes
        // the wait return false and ends here too; its own messages go straight to stderr.
        if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
            // Without its plan the folder no longer counts as drawn, so the next run starts the
            // script again whatever this one left behind.
            QFile::remove(planFile.fileName());
            return QStringLiteral("the Pillow renderer failed (%1 %2): %3")
                .arg(QStringLiteral(TAMBER_PYTHON3), QStringLiteral(TAMBER_GRID_RENDERER), python.errorString());
        }
    }

    QFile drawnFile(drawnPath);
    if (!drawnFile.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(drawnPath);
    const QJsonArray drawn = QJsonDocument::fromJson(drawnFile.readAll()).array();
    // The count is checked first, so that indexing by i below stays in range; the name check then
    // catches a list in another order.
    if (drawn.size() != pictures.size())
        return QStringLiteral("%1 lists %2 pictures, not %3").arg(drawnPath).arg(drawn.size()).arg(pictures.size());
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const QJsonObject o = drawn[i].toObject();
        RenderedTimetablePicture& p = pictures[i];
        if (o.value("name").toString() != p.name)
            return QStringLiteral("%1: %2 where %3 was expected").arg(drawnPath, o.value("name").toString(), p.name);
        p.fileName = o.value("file").toString();
        QFile image(dir.filePath(p.fileName));
        if (!image.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1").arg(image.fileName());
        p.bytes = image.readAll();
        for (const QJsonValue& line : o.value("lines").toArray())
            p.drawnText.append(lineOf(line.toObject()));
    }
    return pictures;
}

std::optional<QString> writeRenderedTimetablePictures(const QList<Course>& catalog, int perKind, bool heldOut,
                                                      const QString& folder)
{
    const auto drawn = renderTimetablePictures(catalog, perKind, heldOut, folder);
    if (const auto* error = std::get_if<QString>(&drawn))
        return *error;
    QJsonArray truth;
    // The truth uses the ids of the picked sections, which the script is never given.
    for (const RenderedTimetablePicture& p : std::get<QList<RenderedTimetablePicture>>(drawn)) {
        QJsonArray sections;
        for (const TimetableGridSection& s : p.sections)
            sections.append(QJsonObject{{"course", s.course.id()}, {"section", s.option.id}});
        truth.append(QJsonObject{{"file", p.fileName}, {"kind", p.kind}, {"sections", sections}});
    }
    // One truth file per variant, so that writing one set into a folder does not overwrite the
    // truth of the other.
    QFile json(QDir(folder).filePath(heldOut ? QStringLiteral("truth-held-out.json") : QStringLiteral("truth-tuning.json")));
    if (!json.open(QIODevice::WriteOnly) || json.write(QJsonDocument(truth).toJson()) < 0)
        return QStringLiteral("cannot write %1").arg(json.fileName());
    return std::nullopt;
}
