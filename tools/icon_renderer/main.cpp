// Renders a scalable icon to the PNG sizes of an icon theme:
//   render_icon SVG FOLDER SIZE...   writes FOLDER/<SIZE>x<SIZE>/apps/<name of SVG>.png
// The build runs it for the application's icon, so the PNGs always match the SVG.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <limits>

#include "platform/foundation/command_line.h"

namespace {

// Returns the exit status as well as printing, so that main can end with one statement. Status 1
// is a failed run; wrong usage gives 2.
int fail(const QString& message)
{
    std::fprintf(stderr, "render_icon: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("render_icon"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a scalable icon to the PNG sizes of an icon theme."));
    parser.addPositionalArgument(QStringLiteral("svg"), QStringLiteral("The scalable icon."));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where <size>x<size>/apps/ folders go."));
    parser.addPositionalArgument(QStringLiteral("sizes"), QStringLiteral("Pixel sizes, one or more."), QStringLiteral("size..."));
    platform::processCommandLine(parser, std::numeric_limits<qsizetype>::max());

    const QStringList args = parser.positionalArguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "%s", qPrintable(parser.helpText()));
        return 2;
    }
    QList<int> sizes;
    // All sizes are checked before the SVG is opened or a folder made, so one bad size leaves
    // nothing half written. Text that is no number, 0 and 1025 are all refused.
    for (qsizetype i = 2; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size < 1 || size > 1024)
            return fail(QStringLiteral("not a size: %1").arg(args[i]));
        sizes << size;
    }
    QSvgRenderer renderer(args[0]);
    if (!renderer.isValid())
        return fail(QStringLiteral("cannot read %1").arg(args[0]));

    // Only the last suffix is dropped: a.b.svg gives a.b.png, where baseName() would give a.png.
    const QString name = QFileInfo(args[0]).completeBaseName() + QStringLiteral(".png");
    for (const int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The explicit rectangle stretches the drawing over the whole square, so an SVG that is
        // not square loses its proportions.
        renderer.render(&painter, QRectF(0, 0, size, size));
        // The painter has to let go of the image before the image is converted and written.
        painter.end();
        const QDir folder(QDir(args[1]).filePath(QStringLiteral("%1x%1/apps").arg(size)));
        // mkpath also succeeds for a folder that exists, so a second run overwrites the PNGs. For
        // size 48 the folder is 48x48/apps.
        if (!QDir().mkpath(folder.path()))
            return fail(QStringLiteral("cannot create %1").arg(folder.path()));
        QImageWriter writer(folder.filePath(name), "png");
        writer.setQuality(0);  // for PNG: the strongest (lossless) compression
        // Painting uses premultiplied alpha, while PNG stores straight alpha, hence the
        // conversion.
        if (!writer.write(image.convertToFormat(QImage::Format_ARGB32)))
            return fail(QStringLiteral("cannot write %1: %2").arg(writer.fileName(), writer.errorString()));
    }
    return 0;
}
