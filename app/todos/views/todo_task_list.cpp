#include "todos/views/todo_task_list.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "catalog/app_theme.h"
#include "kit/accent_dot.h"
#include "kit/chips.h"
#include "kit/kit_button.h"
#include "kit/live_status.h"
#include "kit/painted_accessibility.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "todos/model/todo_screen_rules.h"
#include "todos/model/todo_title_memo.h"
#include "todos/views/todo_tag_views.h"

using platform::FontWeight;

namespace {

// The row's fixed measures; the title is the only part whose height varies.
constexpr int kRowMargin = 14;
constexpr int kRowSpacing = 12;
constexpr int kCompleteSize = 30;
constexpr int kDeleteSize = 34;
constexpr int kExtendMinHeight = 44;
constexpr int kPencilGap = 8;
constexpr int kLineGap = 5;
// The list's own spacing.
constexpr int kSectionGap = 18;
constexpr int kHeaderGap = 9;
constexpr int kRowGap = 10;
// How far beyond the visible part rows are kept ready, so scrolling shows no empty frames.
constexpr int kOverscan = 600;
// Before the first frame with the list is painted, rows are made only this far beyond the view:
// the first frame does not wait for all of them, and the rest follow right after it.
constexpr int kFirstFrameOverscan = 400;
// Spare rows kept for reuse once they leave the window.
constexpr int kSpareRows = 24;
// More rows or sections than this coming or going at once are shown without motion.
constexpr int kMostAnimated = 12;
// How far arriving and departing pieces travel from and to the top.
constexpr int kDropDistance = 12;

// How far the app's dropdown transition carries a piece arriving at or leaving by `edge`.
int dropTravel(platform::Edge edge)
{
    if (!AppTransition::appDropdown().moves)
        return 0;
    return edge == platform::Edge::Top ? -kDropDistance : edge == platform::Edge::Bottom ? kDropDistance : 0;
}

QColor toneColor(TodoStatusTone tone)
{
    switch (tone) {
    case TodoStatusTone::green:
        return AppPalette::green();
    case TodoStatusTone::accent:
        return AppPalette::accent();
    case TodoStatusTone::secondary:
        break;
    }
    return AppPalette::secondaryInk();
}

QColor transparent()
{
    return QColor(Qt::transparent);
}

QFont titleFont()
{
    return roundedTextFont(15, FontWeight::Semibold);
}

QFont statusFont()
{
    return roundedTextFont(11, FontWeight::Bold);
}

DotChip* fallbackChip(const QString& name)
{
    auto* chip = new DotChip(name, DotChip::Metrics{0, 0, 10, 8, 5}, {}, [](bool) { return AppPalette::softTint(); },
                             [](bool) { return AppPalette::secondaryInk(); });
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

// Measures of the parts of a row that do not depend on its task, taken once from the kit's
// own widgets so that measuring and placing agree.
struct RowMetrics {
    QFont title = titleFont();
    int oneLine = 0;
    // No printable ASCII character of the title font is wider than this (kerning included, with
    // room to spare), so a short ASCII title that fits by this measure fits without shaping it.
    int asciiCharBound = 0;
    // For wrapping plain titles by their words: the advance of a space, and the most any
    // printable ASCII glyph reaches past its advance (a line's end counts that overhang).
    double space = 0;
    double overhang = 0;
    double leading = 0;
    QSize extend;
    QSize pencil;
    QSize statusIcon;
    int status = 0;
    int chips = 0;

    static const RowMetrics& get()
    {
        static const RowMetrics metrics = [] {
            RowMetrics m;
            const QFontMetrics titleMetrics(m.title);
            m.oneLine = titleMetrics.boundingRect(QRect(0, 0, 10000, 10000), Qt::TextWordWrap, QStringLiteral("X")).height();
            int widest = titleMetrics.maxWidth();
            for (char16_t c = 0x20; c < 0x7F; ++c)
                widest = std::max(widest, titleMetrics.horizontalAdvance(QChar(c)));
            m.asciiCharBound = widest + (widest + 1) / 2;
            const QFontMetricsF exact(m.title);
            m.space = exact.horizontalAdvance(QStringLiteral(" "));
            m.leading = exact.leading();
            m.overhang = std::max(0.0, -exact.minRightBearing());
            for (char16_t c = 0x21; c < 0x7F; ++c)
                m.overhang = std::max(m.overhang, -exact.rightBearing(QChar(c)));
            PaintedButton extend(PaintedButton::Shape::Capsule, &transparent, &transparent);
            extend.setText(QObject::tr("+1 day"));
            extend.setFont(statusFont());
            extend.setPadding(10, 6);
            m.extend = QSize(extend.sizeHint().width(), std::max(kExtendMinHeight, extend.sizeHint().height()));
            const SymbolBadge pencil(QStringLiteral("pencil"), symbolPointsBesideText(11), &transparent);
            m.pencil = pencil.sizeHint();
            const SymbolBadge icon(QStringLiteral("calendar"), symbolPointsBesideText(11), &transparent);
            m.statusIcon = icon.sizeHint();
            m.status = std::max(icon.sizeHint().height(), QFontMetrics(statusFont()).height());
            const TodoTagLabel tag(TodoTag{QUuid(), QStringLiteral("Tag"), TodoTagColor::blue}, true);
            std::unique_ptr<DotChip> fallback(fallbackChip(QStringLiteral("Tag")));
            m.chips = std::max(tag.sizeHint().height(), fallback->sizeHint().height());
            return m;
        }();
        return metrics;
    }
};

// A plain title taken apart into the pieces a line may end after, so that it can be measured and
// wrapped at any width without shaping it whole: printable ASCII without spaces at its ends, cut at
// every space and wherever the line breaking rules allow a break (after a hyphen, say). Only when
// no kerning joins two pieces (checked on the letters that meet), so that their advances add up
// to the title's.
}  // namespace

struct TodoTitleMeasure {
    bool usable = false;
    struct Piece {
        double spaceBefore = 0;  // the spaces between the piece and the one before it
        double advance = 0;
    };
    std::vector<Piece> pieces;
    double advance = 0;  // of the whole title
    // For titles that are not plain: the advance once shaped, and heights once laid out.
    bool shaped = false;
    QHash<int, int> laidOut;
    // Until the advance is known: what a wrapped layout showed it to be at least (its lines' widths).
    double advanceAtLeast = 0;
};

namespace {

// Whether every character of `text` is printable ASCII (a space to a tilde).
bool isPrintableAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
}

double wordAdvance(const QString& word)
{
    static QHash<QString, double> words;
    auto found = words.constFind(word);
    if (found == words.cend()) {
        if (words.size() > 100000)
            words.clear();
        found = words.insert(word, QFontMetricsF(RowMetrics::get().title).horizontalAdvance(word));
    }
    return *found;
}

// Whether two characters set side by side take just their own advances.
bool meetPlainly(QChar a, QChar b)
{
    static QHash<quint32, bool> pairs;
    const quint32 key = quint32(a.unicode()) << 16 | b.unicode();
    auto found = pairs.constFind(key);
    if (found == pairs.cend())
        found = pairs.insert(key, wordAdvance(QString(a) + b) == wordAdvance(QString(a)) + wordAdvance(QString(b)));
    return *found;
}

// A title taken apart, as TodoTitleMeasure holds it.
std::shared_ptr<TodoTitleMeasure> measureTitle(const QString& title)
{
    auto measure = std::make_shared<TodoTitleMeasure>();
    TodoTitleMeasure& result = *measure;
    const bool plain = !title.isEmpty() && title.front() != u' ' && title.back() != u' ' && isPrintableAscii(title);
    if (plain) {
        std::vector<bool> cut(size_t(title.size()) + 1, false);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, title);
        for (qsizetype at = finder.toNextBoundary(); at > 0 && at < title.size(); at = finder.toNextBoundary())
            cut[size_t(at)] = true;
        const RowMetrics& m = RowMetrics::get();
        result.usable = true;
        qsizetype i = 0;
        while (i < title.size()) {
            TodoTitleMeasure::Piece piece;
            const qsizetype end = i;  // of the piece before
            while (title[i] == u' ') {
                piece.spaceBefore += m.space;
                ++i;
            }
            const qsizetype start = i;
            do
                ++i;
            while (i < title.size() && title[i] != u' ' && !cut[size_t(i)]);
            // Where this piece meets the one before, every two neighbours must take their own advances.
            for (qsizetype k = std::max<qsizetype>(1, end); k <= start && end > 0; ++k)
                result.usable = result.usable && meetPlainly(title[k - 1], title[k]);
            piece.advance = wordAdvance(title.mid(start, i - start));
            result.advance += piece.spaceBefore + piece.advance;
            result.pieces.push_back(piece);
        }
    }
    return measure;
}

// The title's measures, kept per title: a list asks for them at several widths. (Rows keep a
// handle, so that a long title is not hashed again for every width.)
std::shared_ptr<TodoTitleMeasure> titleMeasure(const QString& title)
{
    static TodoTitleMemo<std::shared_ptr<TodoTitleMeasure>> memo(10000, 20000);
    return memo.get(title, [&] { return measureTitle(title); });
}

// The number of lines a wrapping layout makes of `words` at `width`: a piece goes on the line
// while the line with it, and the overhang of its last glyph, fits; the first piece of a line
// always does. Nothing when a piece comes too close to the edge to tell without its glyphs.
std::optional<int> wrappedLineCount(const TodoTitleMeasure& words, int width)
{
    const RowMetrics& m = RowMetrics::get();
    int lines = 1;
    double line = words.pieces.front().advance;
    for (size_t i = 1; i < words.pieces.size(); ++i) {
        const TodoTitleMeasure::Piece& piece = words.pieces[i];
        const double extended = line + piece.spaceBefore + piece.advance;
        if (extended + m.overhang <= width) {
            line = extended;
        } else if (extended > width) {
            ++lines;
            line = piece.advance;
        } else {
            return std::nullopt;
        }
    }
    return lines;
}

// The height of `lines` lines of title text.
int linesHeight(int lines)
{
    static std::vector<int> heights;
    while (int(heights.size()) < lines) {
        QStringList text(int(heights.size()) + 1, QStringLiteral("X"));
        heights.push_back(QFontMetrics(RowMetrics::get().title)
                              .boundingRect(QRect(0, 0, 100000, 100000), Qt::TextWordWrap, text.join(u'\n'))
                              .height());
    }
    return heights[size_t(lines - 1)];
}

// The code point at `i` (a surrogate pair's whole, `i` then left on its second half).
char32_t codePointAt(const QString& text, qsizetype& i)
{
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        return QChar::surrogateToUcs4(text[i - 1], text[i]);
    }
    return text[i].unicode();
}

// Whether one layout of `title` gives both its advance and its wrapped height as the font's
// metrics do. Those set a title left to right on its own and wrap it after turning its control
// characters into spaces or breaks; a title without them, without right-to-left or explicit
// direction marks and without spaces at its ends is the same text to both. (A soft hyphen and an
// object character are set differently at a line's end; they are left out as well.)
bool layoutMeasurable(const QString& title)
{
    if (title.isEmpty() || title.front().isSpace() || title.back().isSpace())
        return false;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char32_t c = codePointAt(title, i);
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || c == QChar::ObjectReplacementCharacter)
            return false;
        switch (QChar::category(c)) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// A title laid out at a width the way a word-wrapping label measures it: lines one after the
// other, each starting on a whole pixel after the font's leading.
struct TitleLayout {
    int lines = 0;
    int height = 0;
    double natural = 0;  // the lines' widths added up
};

TitleLayout layOutTitle(const QString& title, int width)
{
    const RowMetrics& m = RowMetrics::get();
    QTextLayout layout(title, m.title);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    TitleLayout result;
    double height = -m.leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(0, width));
        height = std::ceil(height + m.leading);
        height += line.ascent() + line.descent();
        result.natural += line.naturalTextWidth();
        ++result.lines;
    }
    layout.endLayout();
    result.height = int(std::ceil(height));
    return result;
}

void layOutAt(TodoTitleMeasure& words, const QString& title, int width);
int rowLinesWidth(int width, bool hasExtend);

// Lays out a title that is not plain once at `width`, which is all most titles need: a title on
// one line tells its advance, and a wrapped one its height and an advance it reaches at least.
void layOutOnce(TodoTitleMeasure& words, const QString& title, int width)
{
    if (words.usable || words.shaped || words.laidOut.contains(width) || !layoutMeasurable(title))
        return;
    // A title well within the width by the advances of its characters on their own most likely
    // takes one line: its advance alone, which costs less than a layout, settles that. One that
    // wrapped at another width is laid out again, which also settles whether it fits.
    const double wellWithin = 0.85 * width;
    if (words.advanceAtLeast >= wellWithin)
        return layOutAt(words, title, width);
    static QHash<char32_t, double> characters;
    double estimate = 0;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const char32_t c = codePointAt(title, i);
        auto found = characters.constFind(c);
        if (found == characters.cend()) {
            if (characters.size() > 20000)
                characters.clear();
            found = characters.insert(c, QFontMetricsF(RowMetrics::get().title).horizontalAdvance(QString::fromUcs4(&c, 1)));
        }
        estimate += *found;
    }
    if (estimate >= wellWithin)
        layOutAt(words, title, width);
}

void layOutAt(TodoTitleMeasure& words, const QString& title, int width)
{
    const TitleLayout laid = layOutTitle(title, width);
    words.laidOut.insert(width, laid.height);
    if (laid.lines == 1) {
        words.advance = laid.natural;
        words.shaped = true;
    } else {
        words.advanceAtLeast = std::max(words.advanceAtLeast, laid.natural);
    }
}

double titleAdvance(TodoTitleMeasure& words, const QString& title)
{
    if (!words.usable && !words.shaped) {
        words.advance = QFontMetricsF(RowMetrics::get().title).horizontalAdvance(title);
        words.shaped = true;
    }
    return words.advance;
}

int wrappedHeight(TodoTitleMeasure& words, const QString& title, int width, bool* byWords = nullptr)
{
    if (words.usable) {
        if (const std::optional<int> lines = wrappedLineCount(words, width)) {
            if (byWords)
                *byWords = true;
            return linesHeight(*lines);
        }
    }
    if (byWords)
        *byWords = false;
    auto found = words.laidOut.constFind(width);
    if (found == words.laidOut.cend())
        found = words.laidOut.insert(width, QFontMetrics(RowMetrics::get().title)
                                                .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title)
                                                .height());
    return *found;
}

// The height of a title at `width`: one line when its advance fits (short plain titles are
// settled by a bound, without measuring them), else wrapped. `known`, when given, keeps the
// title's measures once they are looked up, for the next width.
int titleHeight(const QString& title, int width, std::shared_ptr<TodoTitleMeasure>* known)
{
    const RowMetrics& m = RowMetrics::get();
    if (qint64(title.size()) * m.asciiCharBound <= width && isPrintableAscii(title))
        return m.oneLine;
    std::shared_ptr<TodoTitleMeasure> looked;
    std::shared_ptr<TodoTitleMeasure>& slot = known ? *known : looked;
    if (!slot)
        slot = titleMeasure(title);
    TodoTitleMeasure& words = *slot;
    layOutOnce(words, title, width);
    // Plain titles (usable words) have no line breaks. A title known to reach past the width
    // needs no exact advance.
    const bool pastWidth = !words.usable && !words.shaped && qRound(words.advanceAtLeast) > width;
    if (!pastWidth && (words.usable || !title.contains(QLatin1Char('\n'))) && qRound(titleAdvance(words, title)) <= width)
        return m.oneLine;
    return wrappedHeight(words, title, width);
}

}  // namespace

double todoTitleAdvance(const QString& title)
{
    return titleAdvance(*titleMeasure(title), title);
}

int todoWrappedTitleHeight(const QString& title, int width, bool* byWords)
{
    return wrappedHeight(*titleMeasure(title), title, width, byWords);
}

int todoTitleHeight(const QString& title, int width, bool remembered)
{
    if (remembered)
        return titleHeight(title, width, nullptr);
    std::shared_ptr<TodoTitleMeasure> fresh = measureTitle(title);
    return titleHeight(title, width, &fresh);
}

qsizetype measureTodoTitlesAhead(const QList<TodoItem>& items, qsizetype from, int budgetMs, int listWidth)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype i = std::max<qsizetype>(from, 0);
    // At least one title a turn, however small the budget.
    while (i < items.size()) {
        const TodoItem& item = items[i++];
        const QString& title = item.title;
        std::shared_ptr<TodoTitleMeasure> words = titleMeasure(title);
        titleAdvance(*words, title);
        // The open tasks are what a new list shows first: their rows' heights at the width it
        // will have, and their order.
        if (listWidth > 0 && !item.isCompleted) {
            titleHeight(title, rowLinesWidth(listWidth, todoCanExtendDeadline(item)), &words);
            todoTitleSortKey(title);
        }
        if (clock.elapsed() >= budgetMs)
            break;
    }
    return i;
}

namespace {

int expectedListWidth = -1;

}  // namespace

void expectTodoListWidth(int width)
{
    expectedListWidth = width > 0 ? width : -1;
}

int expectedTodoListWidth()
{
    return expectedListWidth;
}

namespace {

// The titles measured in idle turns: one job for the application.
struct TitleJob : QObject {
    QTimer timer;
    QList<TodoItem> items;
    qsizetype at = 0;
    int width = -1;
};

QPointer<TitleJob>& titleJob()
{
    static QPointer<TitleJob> job;
    return job;
}

}  // namespace

bool measuringTodoTitlesAhead()
{
    const QPointer<TitleJob>& job = titleJob();
    return job && job->timer.isActive();
}

void measureTodoTitlesWhileIdle(const QList<TodoItem>& items)
{
    // The first visit of the list measures every task's title for its row's height, which with
    // thousands of tasks would hold the window for several frames; measured in idle turns
    // before, that visit finds them known.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QPointer<TitleJob>& job = titleJob();
    if (!job) {
        job = new TitleJob;
        job->setParent(QCoreApplication::instance());
        job->timer.setInterval(0);
        QObject::connect(&job->timer, &QTimer::timeout, job, [j = job.data()] {
            // A new width (the window resized) starts over: what was measured at the old one is
            // kept, and the titles' advances are known already.
            if (const int width = expectedTodoListWidth(); width != j->width) {
                j->width = width;
                j->at = 0;
            }
            j->at = measureTodoTitlesAhead(j->items, j->at, 4, j->width);
            if (j->at >= j->items.size()) {
                j->timer.stop();
                j->items = {};
            }
        });
    }
    job->items = items;
    job->at = 0;
    job->width = expectedTodoListWidth();
    job->timer.start();
}

namespace {

// Where a row `width` wide puts its columns: the text block between the complete button and the
// extend and remove buttons, and the width of its lines (title and status) beside the pencil.
struct RowColumns {
    int left, removeX, extendX, textWidth, linesWidth;

    RowColumns(int width, bool hasExtend)
    {
        const RowMetrics& m = RowMetrics::get();
        left = kRowMargin + kCompleteSize + kRowSpacing;
        removeX = width - kRowMargin - kDeleteSize;
        extendX = removeX - kRowSpacing - m.extend.width();
        const int right = (hasExtend ? extendX : removeX) - kRowSpacing;
        textWidth = std::max(60, right - left);
        linesWidth = std::max(30, textWidth - kPencilGap - m.pencil.width());
    }
};

int rowLinesWidth(int width, bool hasExtend)
{
    return RowColumns(width, hasExtend).linesWidth;
}

// The height of a row's text block and of the row around it, for a title `titleHeight` tall.
int rowTextHeight(int titleHeight, bool hasChips)
{
    const RowMetrics& m = RowMetrics::get();
    return titleHeight + kLineGap + m.status + (hasChips ? kLineGap + m.chips : 0);
}

int rowContentHeight(int textHeight, bool hasExtend)
{
    return std::max({textHeight, kDeleteSize, hasExtend ? RowMetrics::get().extend.height() : 0});
}

// The height of a whole row whose title is `titleHeight` tall.
int rowHeightFor(int titleHeight, bool hasExtend, bool hasChips)
{
    return rowContentHeight(rowTextHeight(titleHeight, hasChips), hasExtend) + 2 * kRowMargin;
}

// The narrowest lines width at which titleHeight gives `title` one line by its first two
// tests (a short ASCII title by its bound, or any title by its advance), which hold at every
// width above as well; INT_MAX when neither can tell yet. `words` as titleHeight left it; the
// bound is looked at only when it would settle `linesWidth`.
int oneLineFrom(const QString& title, const std::shared_ptr<TodoTitleMeasure>& words, int linesWidth)
{
    // A plain title (usable words) is printable ASCII without line breaks, and its advance is
    // never more than its bound.
    if (words && words->usable)
        return qRound(words->advance);
    const RowMetrics& m = RowMetrics::get();
    qint64 from = std::numeric_limits<int>::max();
    const qint64 bound = qint64(title.size()) * m.asciiCharBound;
    if (bound <= linesWidth && isPrintableAscii(title))
        from = bound;
    if (words && words->shaped && !title.contains(QLatin1Char('\n')))
        from = std::min(from, qint64(qRound(words->advance)));
    return int(from);
}

// Where everything in a row goes at a width; the same sums give the list its row heights.
struct RowGeometry {
    QRect complete, text, extend, remove;  // in the row
    QRect title, statusIcon, status, chips, pencil;  // in the text block
    int height = 0;

    RowGeometry(int width, const QString& title, bool hasExtend, bool hasChips)
    {
        const RowMetrics& m = RowMetrics::get();
        const auto [left, removeX, extendX, textWidth, linesWidth] = RowColumns(width, hasExtend);
        const int titleHeight = ::titleHeight(title, linesWidth, nullptr);
        const int textHeight = rowTextHeight(titleHeight, hasChips);
        const int content = rowContentHeight(textHeight, hasExtend);
        height = content + 2 * kRowMargin;

        const auto centred = [&](int x, QSize size) { return QRect(QPoint(x, kRowMargin + (content - size.height()) / 2), size); };
        complete = centred(kRowMargin, QSize(kCompleteSize, kCompleteSize));
        remove = centred(removeX, QSize(kDeleteSize, kDeleteSize));
        extend = centred(extendX, m.extend);
        text = QRect(left, kRowMargin + (content - textHeight) / 2, textWidth, textHeight);
        this->title = QRect(0, 0, linesWidth, titleHeight);
        const int statusY = titleHeight + kLineGap;
        statusIcon = QRect(QPoint(0, statusY + (m.status - m.statusIcon.height()) / 2), m.statusIcon);
        const int statusX = m.statusIcon.width() + 4;
        status = QRect(statusX, statusY, std::max(0, linesWidth - statusX), m.status);
        chips = QRect(0, statusY + m.status + kLineGap, linesWidth, m.chips);
        pencil = QRect(QPoint(textWidth - m.pencil.width(), (textHeight - m.pencil.height()) / 2), m.pencil);
    }
};

// The row's text block: a button over its labels (the labels let clicks through).
class RowTextButton : public KitButton {
public:
    using KitButton::KitButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// A picture of a departed row or section, fading out where it was.
class Ghost : public QWidget {
public:
    Ghost(QPixmap picture, QWidget* parent) : QWidget(parent), m_picture(std::move(picture))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    double opacity = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

// The chips of a task: each tag name it carries, as the tag of that name shows it (its name and
// colour), or with no colour when no such tag is left.
using ShownTags = QList<QPair<QString, std::optional<TodoTagColor>>>;
ShownTags shownTags(const TodoItem& item, const QList<TodoTag>& tags)
{
    ShownTags shown;
    for (const QString& name : item.tags) {
        const auto match
            = std::find_if(tags.begin(), tags.end(), [&](const TodoTag& t) { return todoTagNamesMatch(t.name, name); });
        shown.append(match != tags.end() ? qMakePair(match->name, std::optional<TodoTagColor>(match->color))
                                         : qMakePair(name, std::optional<TodoTagColor>()));
    }
    return shown;
}

}  // namespace

// One task as a card: completion, text block (opens the editor), "+1 day", delete. Its parts
// are placed by hand from RowGeometry, the same sums that give the list its heights.
class TodoTaskRow : public RoundedPanel {
public:
    explicit TodoTaskRow(const TodoRowActions* actions, QWidget* parent)
        : RoundedPanel(18, &AppPalette::card, parent), m_actions(actions)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        m_complete = new PaintedButton(PaintedButton::Shape::Circle, &transparent,
                                       [this] { return m_item.isCompleted ? AppPalette::green() : AppPalette::accent(); }, this);
        m_complete->setObjectName(QStringLiteral("todo.complete"));
        QObject::connect(m_complete, &QAbstractButton::clicked, this, [this] { m_actions->toggle(TodoItem(m_item)); });

        m_text = new RowTextButton(this);
        m_text->setObjectName(QStringLiteral("todo.edit"));
        m_text->setCursor(Qt::PointingHandCursor);
        // Labels inside a button would take the button-text colour; these keep their own.
        m_text->setBackgroundRole(QPalette::Window);
        m_title = new ThemedLabel(QString(), titleFont(), &AppPalette::ink, true, m_text);
        m_title->setObjectName(QStringLiteral("todo.title"));
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_statusIcon = new SymbolBadge(QStringLiteral("calendar"), symbolPointsBesideText(11),
                                       [this] { return toneColor(m_status.tone); }, QSize(), SymbolBadge::Shape::None, {}, 0, m_text);
        m_statusIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_statusText = new ThemedLabel(QString(), statusFont(), [this] { return toneColor(m_status.tone); }, false, m_text);
        m_statusText->setObjectName(QStringLiteral("todo.status"));
        m_statusText->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_chips = new HorizontalStrip(5, m_text);
        m_pencil = new SymbolBadge(QStringLiteral("pencil"), symbolPointsBesideText(11), &AppPalette::secondaryInk, QSize(),
                                   SymbolBadge::Shape::None, {}, 0, m_text);
        m_pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
        QObject::connect(m_text, &QAbstractButton::clicked, this, [this] { m_actions->edit(TodoItem(m_item)); });

        m_extend = new PaintedButton(PaintedButton::Shape::Capsule, [] { return platform::withOpacity(AppPalette::accent(), 0.1); },
                                     &AppPalette::accent, this);
        m_extend->setText(QObject::tr("+1 day"));
        m_extend->setFont(statusFont());
        m_extend->setPadding(10, 6);
        m_extend->setToolTip(QObject::tr("Extend the current deadline by one day"));
        QObject::connect(m_extend, &QAbstractButton::clicked, this, [this] { m_actions->extend(TodoItem(m_item)); });

        m_delete = new CircleSymbolButton(QStringLiteral("trash"), 14, &AppPalette::secondaryInk, &AppPalette::softTint, kDeleteSize,
                                          this);
        m_delete->setObjectName(QStringLiteral("todo.delete"));
        QObject::connect(m_delete, &QAbstractButton::clicked, this, [this] { m_actions->remove(TodoItem(m_item)); });
    }

    const TodoItem& item() const { return m_item; }

    // Brings the row to `item`; does nothing when nothing it shows has changed.
    void setItem(const TodoItem& item, const QList<TodoTag>& tags, const QDateTime& now)
    {
        // The status line follows from the task, the time and the locale: the same three, the
        // same row (placing the list again asks for every row it keeps).
        // Only the tags this task carries count: a tag made, renamed or deleted elsewhere leaves
        // the other rows as they are, and a screen reader hears nothing of them.
        const ShownTags shown = shownTags(item, tags);
        const QLocale locale;
        if (m_set && item == m_item && shown == m_shownTags && now == m_statusNow && locale == m_statusLocale)
            return;
        const TodoStatusLine status = todoStatusLine(item, now, locale);
        m_statusNow = now;
        m_statusLocale = locale;
        if (m_set && item == m_item && status == m_status && shown == m_shownTags)
            return;
        const bool tagsChanged = !m_set || shown != m_shownTags;
        m_set = true;
        m_item = item;
        m_status = status;
        m_shownTags = shown;

        m_complete->setSymbol(item.isCompleted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 23);
        m_complete->setAccessibleName(item.isCompleted ? QObject::tr("Restore task") : QObject::tr("Mark complete"));
        // The task, which the other buttons carry in their names: the arrows go from row to row
        // on this button too.
        m_complete->setAccessibleDescription(item.title);
        m_complete->update();
        m_title->setText(item.title);
        QFont font = m_title->font();
        font.setStrikeOut(item.isCompleted);
        m_title->setFont(font);
        m_title->setColorFn(item.isCompleted ? ColorFn(&AppPalette::secondaryInk) : ColorFn(&AppPalette::ink));
        m_statusIcon->setSymbol(status.icon);
        m_statusText->setText(status.text);
        m_statusText->applyColor();
        m_text->setAccessibleName(QObject::tr("Edit %1").arg(item.title));
        if (tagsChanged) {
            m_chips->clear();
            for (const auto& [name, color] : shown)
                m_chips->addWidget(color ? new TodoTagLabel(TodoTag{QUuid(), name, *color}, true) : fallbackChip(name));
            m_chips->setVisible(!item.tags.isEmpty());
        }
        m_extend->setVisible(todoCanExtendDeadline(item));
        m_extend->setObjectName(QStringLiteral("todo.extendDeadline.") + item.id.toString(QUuid::WithoutBraces).toUpper());
        m_extend->setAccessibleName(QObject::tr("Extend deadline for %1 by 1 day").arg(item.title));
        m_delete->setAccessibleName(QObject::tr("Delete %1").arg(item.title));
        placeParts();
    }

    // The row's buttons in reading order.
    QList<QWidget*> focusParts() const { return {m_complete, m_text, m_extend, m_delete}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        RoundedPanel::resizeEvent(event);
        placeParts();
    }

private:
    void placeParts()
    {
        const RowGeometry g(width(), m_item.title, todoCanExtendDeadline(m_item), !m_item.tags.isEmpty());
        m_complete->setGeometry(g.complete);
        m_text->setGeometry(g.text);
        m_extend->setGeometry(g.extend);
        m_delete->setGeometry(g.remove);
        m_title->setGeometry(g.title);
        m_statusIcon->setGeometry(g.statusIcon);
        m_statusText->setGeometry(g.status);
        m_chips->setGeometry(g.chips);
        m_pencil->setGeometry(g.pencil);
    }

    const TodoRowActions* m_actions;
    bool m_set = false;
    TodoItem m_item;
    TodoStatusLine m_status;
    QDateTime m_statusNow;
    QLocale m_statusLocale;
    ShownTags m_shownTags;
    PaintedButton* m_complete;
    RowTextButton* m_text;
    ThemedLabel* m_title;
    SymbolBadge* m_statusIcon;
    ThemedLabel* m_statusText;
    HorizontalStrip* m_chips;
    SymbolBadge* m_pencil;
    PaintedButton* m_extend;
    CircleSymbolButton* m_delete;
};

// A course section's header: colour dot, code and title, and the number of its tasks.
class TodoSectionHeader : public QWidget {
public:
    explicit TodoSectionHeader(QWidget* parent) : QWidget(parent)
    {
        auto* header = new QHBoxLayout(this);
        header->setContentsMargins(4, 0, 4, 0);
        header->setSpacing(9);
        // A mark, not a control: assistive technology reads the section's texts beside it.
        auto* dot = new AccentDot(9, [this] { return m_accent ? courseAccentColor(*m_accent) : AppPalette::accent(); });
        header->addWidget(dot, 0, Qt::AlignVCenter);
        header->addSpacing(1);  // the column the texts start at
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        m_title = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Bold), &AppPalette::ink);
        m_title->setObjectName(QStringLiteral("todoSectionTitle"));
        m_subtitle = new ThemedLabel(QString(), roundedTextFont(10, FontWeight::Medium), &AppPalette::secondaryInk);
        m_subtitle->setMinimumWidth(10);
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        header->addLayout(texts, 1);
        m_count = new ThemedLabel(QString(), roundedTextFont(11, FontWeight::Bold), &AppPalette::secondaryInk);
        header->addWidget(m_count, 0, Qt::AlignVCenter);
    }

    void setGroup(const TodoCourseGroup& group)
    {
        setObjectName(QStringLiteral("todoSection.") + group.id);
        if (m_accent != group.accent) {
            m_accent = group.accent;
            update();
        }
        m_title->setText(group.title);
        m_subtitle->setText(group.subtitle);
        m_count->setText(QString::number(group.items.size()));
    }

private:
    std::optional<CourseAccent> m_accent;
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle;
    ThemedLabel* m_count;
};

TodoTaskList::TodoTaskList(TodoRowActions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("todoSections"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A screen reader names the list, with the number of its tasks, as the keyboard enters it:
    // only the rows in view exist, so it could not count them itself.
    setContainerRole(this, QAccessible::List);
    setAccessibleName(todoListName(0));
    m_motion = new QVariantAnimation(this);
    const platform::Motion& motion = AppAnimation::appDropdown();
    m_motion->setDuration(motion.durationMs);
    m_motion->setEasingCurve(motion.curve);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double p = value.toDouble();
        for (const Moving& m : std::as_const(m_moving)) {
            if (!m.widget)
                continue;
            const int target = m.widget->property("todoTargetY").toInt();
            m.widget->move(m.widget->x(), m.fromY + int(std::lround((target - m.fromY) * p)));
            if (m.arriving) {
                if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m.widget->graphicsEffect()))
                    effect->setOpacity(p);
            }
        }
        const platform::Transition& transition = AppTransition::appDropdown();
        for (QWidget* ghost : std::as_const(m_ghosts)) {
            auto* g = static_cast<Ghost*>(ghost);
            g->opacity = transition.fades ? 1 - p : 1;
            g->move(g->x(), g->property("todoFromY").toInt() + int(std::lround(dropTravel(transition.removalEdge) * p)));
            g->update();
        }
    });
    connect(m_motion, &QVariantAnimation::finished, this, &TodoTaskList::finishMotion);
}

TodoTaskList::~TodoTaskList() = default;

int TodoTaskList::headerHeight() const
{
    if (m_headerHeight < 0) {
        TodoSectionHeader probe(nullptr);
        TodoCourseGroup group;
        group.title = QStringLiteral("X");
        group.subtitle = QStringLiteral("X");
        probe.setGroup(group);
        m_headerHeight = probe.sizeHint().height();
    }
    return m_headerHeight;
}

void TodoTaskList::bindMeasures()
{
    m_rowMeasures.clear();
    size_t count = 0;
    for (const TodoCourseGroup& group : std::as_const(m_groups))
        count += size_t(group.items.size());
    m_rowMeasures.reserve(count);
    m_measureIndex.reserve(m_measureIndex.size() + qsizetype(count));
    for (const TodoCourseGroup& group : std::as_const(m_groups)) {
        for (const TodoItem& item : group.items) {
            const bool extend = todoCanExtendDeadline(item);
            const bool chips = !item.tags.isEmpty();
            Measure*& slot = m_measureIndex[item.id];
            if (!slot)
                slot = &m_measures.emplace_back();
            Measure& m = *slot;
            // Titles are mostly the very same string as last time: compared by where they are first.
            const bool sameTitle = m.title.constData() == item.title.constData() ? m.title.size() == item.title.size()
                                                                                 : m.title == item.title;
            if (m.extend != extend || m.chips != chips || !sameTitle) {
                const Measure::Standing standing = m.standing;
                m = Measure();
                m.standing = standing;
                m.title = item.title;
                m.extend = extend;
                m.chips = chips;
            }
            m.standing.boundIn = m_changes;
            m_rowMeasures.push_back(&m);
        }
    }
}

TodoTaskList::RowSums::RowSums(int width)
{
    const int oneLine = RowMetrics::get().oneLine;
    for (const bool extend : {false, true}) {
        linesWidth[extend] = rowLinesWidth(width, extend);
        for (const bool chips : {false, true})
            oneLineHeight[extend][chips] = rowHeightFor(oneLine, extend, chips);
    }
}

int TodoTaskList::rowHeight(Measure& m, int width, const RowSums& sums) const
{
    // A short ASCII title tells by itself, before anything is measured.
    if (!m.oneLineKnown) {
        m.oneLineFrom = oneLineFrom(m.title, m.words, sums.linesWidth[m.extend]);
        m.oneLineKnown = true;
    }
    // A title known to take one line at this width needs no more than the row's sums.
    if (sums.linesWidth[m.extend] >= m.oneLineFrom)
        return sums.oneLineHeight[m.extend][m.chips];
    for (const auto& [w, h] : m.heights) {
        if (w == width)
            return h;
    }
    const bool measured = bool(m.words);
    // RowGeometry's height, without the rest of its places.
    const int titleHeight = ::titleHeight(m.title, sums.linesWidth[m.extend], &m.words);
    const int height = rowHeightFor(titleHeight, m.extend, m.chips);
    // The title's measures, once looked up, may tell more (by its advance).
    if (!measured && m.words)
        m.oneLineFrom = std::min(m.oneLineFrom, oneLineFrom(m.title, m.words, sums.linesWidth[m.extend]));
    m.heights[size_t(m.next)] = {width, height};
    m.next = (m.next + 1) % int(m.heights.size());
    return height;
}

void TodoTaskList::computePositions(int width)
{
    m_width = width;
    m_entries.clear();
    m_entries.reserve(m_rowMeasures.size() + size_t(m_groups.size()));
    const RowSums sums(width);
    int y = 0;
    size_t k = 0;
    for (int g = 0; g < m_groups.size(); ++g) {
        const TodoCourseGroup& group = m_groups[g];
        if (g > 0)
            y += kSectionGap;
        Entry header;
        header.header = true;
        header.group = g;
        header.y = y;
        header.height = headerHeight();
        m_entries.push_back(header);
        y += header.height + kHeaderGap;
        for (int i = 0; i < group.items.size(); ++i) {
            if (i > 0)
                y += kRowGap;
            Entry row;
            row.group = g;
            row.index = i;
            row.id = group.items[i].id;
            row.y = y;
            row.height = rowHeight(*m_rowMeasures[k++], width, sums);
            m_entries.push_back(row);
            y += row.height;
        }
    }
    m_total = y;
}

int TodoTaskList::heightForWidth(int width) const
{
    if (width == m_width)
        return m_total;
    // Another width asked by a layout: the same sums, kept apart from the rows' own.
    if (width == m_otherWidth)
        return m_otherTotal;
    const RowSums sums(width);
    int y = 0;
    size_t k = 0;
    for (int g = 0; g < m_groups.size(); ++g) {
        y += (g > 0 ? kSectionGap : 0) + headerHeight() + kHeaderGap;
        const qsizetype count = m_groups[g].items.size();
        for (qsizetype i = 0; i < count; ++i)
            y += (i > 0 ? kRowGap : 0) + rowHeight(*m_rowMeasures[k++], width, sums);
    }
    m_otherWidth = width;
    m_otherTotal = y;
    return y;
}

QSize TodoTaskList::sizeHint() const
{
    const int width = m_width > 0 ? m_width : 400;
    return {width, heightForWidth(width)};
}

QSize TodoTaskList::minimumSizeHint() const
{
    return {0, 0};
}

void TodoTaskList::setGroups(const QList<TodoCourseGroup>& groups, const QList<TodoTag>& tags, const QDateTime& now,
                             bool animated)
{
    if (tags == m_tags && groups == m_groups) {
        // Only the time moved: status lines are brought up to date where they stand, and a
        // motion under way goes on.
        if (now != m_now) {
            m_now = now;
            for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
                it.value()->setItem(it.value()->item(), m_tags, m_now);
        }
        return;
    }
    finishMotion();

    // Where things stand before the change, for the motion: each row's place is noted on its
    // task's measure (the rows and m_rowMeasures are in the same order).
    Positions old;
    old.change = ++m_changes;
    qsizetype oldRows = 0;  // distinct tasks
    size_t k = 0;
    for (const Entry& e : m_entries) {
        if (e.header) {
            old.sections.insert(m_groups[e.group].id, e.y);
        } else if (k < m_rowMeasures.size()) {
            Measure::Standing& standing = m_rowMeasures[k++]->standing;
            oldRows += standing.stoodIn != old.change ? 1 : 0;
            standing.stoodIn = old.change;
            standing.stoodAt = e.y;
        }
    }

    m_groups = groups;
    m_tags = tags;
    m_now = now;
    m_otherWidth = -1;
    bindMeasures();
    if (const QString name = todoListName(qsizetype(m_rowMeasures.size())); name != accessibleName())
        setAccessibleName(name);
    // A list no layout has sized yet takes the width it is expected to be shown at, so that its
    // rows are measured at the width they will have (ahead, mostly) and not at a default one.
    const int expected = testAttribute(Qt::WA_Resized) ? -1 : expectedTodoListWidth();
    const int width = expected > 0 ? expected : this->width() > 0 ? this->width() : (m_width > 0 ? m_width : 400);
    computePositions(width);

    // What came and what went: entries of the new list not in the old one, and the old ones left.
    // A row is kept once for each task that stood in the old list (a task listed twice comes the
    // second time); the measures of the rows that left were bound in no later change.
    QSet<QString> departedSections(old.sections.keyBegin(), old.sections.keyEnd());
    qsizetype kept = 0;
    qsizetype keptRows = 0;
    k = 0;
    for (const Entry& e : m_entries) {
        if (e.header) {
            kept += departedSections.remove(m_groups[e.group].id) ? 1 : 0;
            continue;
        }
        Measure::Standing& standing = m_rowMeasures[k++]->standing;
        if (standing.stoodIn == old.change && standing.keptIn != old.change) {
            standing.keptIn = old.change;
            ++keptRows;
        }
    }
    kept += keptRows;
    const qsizetype departedRows = oldRows - keptRows;
    const qsizetype changes = departedRows + departedSections.size() + (qsizetype(m_entries.size()) - kept);
    const bool animate = animated && changes > 0 && changes <= kMostAnimated && isVisible();

    // Pictures of what leaves, taken before its widgets are reused.
    QList<QPair<QPixmap, QRect>> leaving;
    if (animate) {
        QList<QWidget*> widgets;
        for (const QString& id : std::as_const(departedSections))
            widgets.append(m_headers.value(id));
        // Only rows that exist have a picture to take.
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            const Measure* measure = m_measureIndex.value(it.key());
            if (measure && measure->standing.stoodIn == old.change && measure->standing.boundIn != old.change)
                widgets.append(it.value());
        }
        for (QWidget* widget : std::as_const(widgets)) {
            if (widget && widget->isVisible())
                leaving.append({widget->grab(), widget->geometry()});
        }
    }

    m_tabOrderStale = true;
    // A list not shown yet makes its rows when it is (showEvent): where it will stand is not known.
    if (isVisible())
        place();
    updateGeometry();
    if (animate)
        startMotion(old, leaving);
}

QRect TodoTaskList::visibleBand() const
{
    // The part of the list that can be seen: inside the enclosing scroll area's viewport, or
    // else inside the window. The list's own height is left out on purpose: it may not have
    // been laid out to its new height yet when rows are placed. Until the first frame with the
    // list is painted the band is narrower (see settleAfterFirstFrame).
    QWidget* frame = m_area ? m_area->viewport() : QWidget::window();
    const QPoint topLeft = mapFrom(frame, QPoint(0, 0));
    const int overscan = m_settled ? kOverscan : kFirstFrameOverscan;
    return QRect(0, topLeft.y() - overscan, std::max(width(), m_width), frame->height() + 2 * overscan);
}

void TodoTaskList::watchScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<QAbstractScrollArea*>(w); found && found->viewport()->isAncestorOf(this)) {
            area = found;
            break;
        }
    }
    watchFirstFrame(area);
    if (area == m_area)
        return;
    if (m_area) {
        m_area->viewport()->removeEventFilter(this);
        if (m_areaContent)
            m_areaContent->removeEventFilter(this);
    }
    m_area = area;
    m_areaViewport = area ? area->viewport() : nullptr;
    m_areaContent = nullptr;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    // Scrolling moves the page inside the viewport: its child on our way up is what moves.
    for (QWidget* w = this; w; w = w->parentWidget()) {
        if (w->parentWidget() == area->viewport()) {
            m_areaContent = w;
            w->installEventFilter(this);
            break;
        }
    }
}

TodoTaskRow* TodoTaskList::takeRow()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto* row = new TodoTaskRow(&m_actions, this);
    for (QWidget* part : row->focusParts())
        part->installEventFilter(this);
    return row;
}

std::vector<int> TodoTaskList::rowEntries() const
{
    std::vector<int> rows;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        if (!m_entries[size_t(i)].header)
            rows.push_back(i);
    }
    return rows;
}

std::optional<QUuid> TodoTaskList::neighbourOf(const QUuid& id) const
{
    const std::vector<int> rows = rowEntries();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (m_entries[size_t(rows[i])].id != id)
            continue;
        if (i + 1 < rows.size())
            return m_entries[size_t(rows[i + 1])].id;
        if (i > 0)
            return m_entries[size_t(rows[i - 1])].id;
        return std::nullopt;
    }
    return std::nullopt;
}

bool TodoTaskList::focusRow(const QUuid& id, RowPart part, const QString& result)
{
    auto* row = static_cast<TodoTaskRow*>(revealRow(id));
    if (!row)
        return false;
    finishMotion();
    QWidget* target = row->focusParts().value(int(part));
    if (!target || target->isHidden())
        target = row->focusParts().value(int(RowPart::edit));
    m_current = id;
    applyTabStops();
    readWithFocus(target, result);
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

void TodoTaskList::applyTabStops()
{
    TodoTaskRow* stop = m_rows.value(m_current);
    if (!stop) {
        // The first row in view.
        const QRect band = visibleBand();
        for (TodoTaskRow* row : std::as_const(m_rows)) {
            const int y = row->property("todoTargetY").toInt();
            if (y + row->height() < band.top() || y > band.bottom())
                continue;
            if (!stop || y < stop->property("todoTargetY").toInt())
                stop = row;
        }
    }
    for (TodoTaskRow* row : std::as_const(m_rows)) {
        for (QWidget* part : row->focusParts())
            part->setFocusPolicy(row == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

bool TodoTaskList::moveFocus(TodoTaskRow* row, QWidget* part, int key)
{
    const QList<QWidget*> parts = row->focusParts();
    const int column = int(parts.indexOf(part));
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Along the row's shown buttons.
        for (int i = column + (key == Qt::Key_Right ? 1 : -1); i >= 0 && i < parts.size(); i += key == Qt::Key_Right ? 1 : -1) {
            if (!parts[i]->isHidden()) {
                parts[i]->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return true;
    }
    const std::vector<int> rows = rowEntries();
    const QUuid id = row->item().id;
    const auto at = std::find_if(rows.begin(), rows.end(), [&](int e) { return m_entries[size_t(e)].id == id; });
    if (at == rows.end() || rows.empty())
        return false;
    size_t index = size_t(at - rows.begin());
    const int page = m_area ? std::max(1, m_area->viewport()->height() - 40) : std::max(1, visibleBand().height());
    switch (key) {
    case Qt::Key_Up: index = index > 0 ? index - 1 : 0; break;
    case Qt::Key_Down: index = std::min(index + 1, rows.size() - 1); break;
    case Qt::Key_Home: index = 0; break;
    case Qt::Key_End: index = rows.size() - 1; break;
    case Qt::Key_PageDown: {
        const int target = m_entries[size_t(rows[index])].y + page;
        while (index + 1 < rows.size() && m_entries[size_t(rows[index + 1])].y <= target)
            ++index;
        break;
    }
    case Qt::Key_PageUp: {
        const int target = m_entries[size_t(rows[index])].y - page;
        while (index > 0 && m_entries[size_t(rows[index - 1])].y >= target)
            --index;
        break;
    }
    default: return false;
    }
    focusRow(m_entries[size_t(rows[index])].id, RowPart(std::max(0, column)));
    return true;
}

void TodoTaskList::place()
{
    if (m_placing)
        return;
    m_placing = true;
    watchScrollArea();
    placeIn(visibleBand());
    m_placing = false;
}

void TodoTaskList::makeRowsAhead(int viewHeight)
{
    if (isVisible() || m_placing || m_width <= 0)
        return;
    m_placing = true;
    // Its parent's top at the view's top: the band a first frame shows, or a little more when the
    // parent stands lower.
    placeIn(QRect(0, -y() - kFirstFrameOverscan, m_width, viewHeight + 2 * kFirstFrameOverscan));
    m_placing = false;
}

void TodoTaskList::placeIn(const QRect& view)
{
    QHash<QUuid, int> wanted;
    QSet<QString> headers;
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const Entry& e = m_entries[size_t(i)];
        if (e.y + e.height < view.top() || e.y > view.bottom())
            continue;
        if (e.header)
            headers.insert(m_groups[e.group].id);
        else
            wanted.insert(m_groups[e.group].items[e.index].id, i);
    }
    // A row holding the keyboard focus stays while its task is listed, wherever it scrolled.
    QWidget* focus = QApplication::focusWidget();
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (!wanted.contains(it.key())) {
            if (focus && it.value()->isAncestorOf(focus)) {
                const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                                [&](const Entry& e) { return !e.header && e.id == it.key(); });
                if (entry != m_entries.end()) {
                    wanted.insert(it.key(), int(entry - m_entries.begin()));
                    ++it;
                    continue;
                }
            }
            TodoTaskRow* row = it.value();
            row->hide();
            if (m_spare.size() < kSpareRows)
                m_spare.append(row);
            else
                row->deleteLater();
            it = m_rows.erase(it);
            continue;
        }
        ++it;
    }
    bool rowsChanged = false;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const Entry& e = m_entries[size_t(it.value())];
        TodoTaskRow*& row = m_rows[it.key()];
        if (!row) {
            row = takeRow();
            rowsChanged = true;
        }
        row->setItem(m_groups[e.group].items[e.index], m_tags, m_now);
        row->setGeometry(0, e.y, m_width, e.height);
        row->setProperty("todoTargetY", e.y);
        row->show();
    }
    for (const Entry& e : m_entries) {
        if (!e.header || !headers.contains(m_groups[e.group].id))
            continue;
        TodoSectionHeader*& header = m_headers[m_groups[e.group].id];
        if (!header) {
            header = new TodoSectionHeader(this);
            rowsChanged = true;
        }
        header->setGroup(m_groups[e.group]);
        header->setGeometry(0, e.y, m_width, e.height);
        header->setProperty("todoTargetY", e.y);
        header->show();
    }
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (!headers.contains(it.key()))
            it.value()->hide();
    }
    // Rows are made and reused in any order: Tab follows them down the list, after the list's
    // place in the page.
    if (rowsChanged || m_tabOrderStale) {
        QList<TodoTaskRow*> ordered(m_rows.cbegin(), m_rows.cend());
        const auto targetY = [](const TodoTaskRow* row) { return row->property("todoTargetY").toInt(); };
        std::sort(ordered.begin(), ordered.end(), [&](const TodoTaskRow* a, const TodoTaskRow* b) { return targetY(a) < targetY(b); });
        QWidget* previous = this;
        for (TodoTaskRow* row : ordered) {
            for (QWidget* part : row->focusParts()) {
                QWidget::setTabOrder(previous, part);
                previous = part;
            }
        }
        // A screen reader reads the children in their order: section headers and rows go in the
        // order they stand on the screen (they never overlap, so the stacking shows nothing).
        QList<QWidget*> reading(ordered.cbegin(), ordered.cend());
        for (TodoSectionHeader* header : std::as_const(m_headers)) {
            if (header->isVisibleTo(this))
                reading.append(header);
        }
        std::stable_sort(reading.begin(), reading.end(), [&](const QWidget* a, const QWidget* b) {
            return a->property("todoTargetY").toInt() < b->property("todoTargetY").toInt();
        });
        for (QWidget* widget : std::as_const(reading))
            widget->raise();
        m_tabOrderStale = false;
    }
    applyTabStops();
}

void TodoTaskList::startMotion(const Positions& old, const QList<QPair<QPixmap, QRect>>& leaving)
{
    const auto track = [&](QWidget* widget, std::optional<int> oldY) {
        const int target = widget->y();
        if (oldY) {
            if (*oldY != target) {
                m_moving.append({widget, *oldY, false});
                widget->move(widget->x(), *oldY);
            }
            return;
        }
        // Arriving: drops in from a little above while fading in.
        const platform::Transition& transition = AppTransition::appDropdown();
        if (transition.fades) {
            auto* effect = new QGraphicsOpacityEffect(widget);
            effect->setOpacity(0);
            widget->setGraphicsEffect(effect);
        }
        const int from = target + dropTravel(transition.insertionEdge);
        m_moving.append({widget, from, true});
        widget->move(widget->x(), from);
    };
    const auto oldY = [](const auto& hash, const auto& key) {
        const auto found = hash.constFind(key);
        return found == hash.cend() ? std::nullopt : std::optional<int>(*found);
    };
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const Measure* measure = m_measureIndex.value(it.key());
        track(it.value(), measure && measure->standing.stoodIn == old.change
                              ? std::optional<int>(measure->standing.stoodAt)
                              : std::nullopt);
    }
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        if (it.value()->isVisible())
            track(it.value(), oldY(old.sections, it.key()));
    }
    for (const auto& [picture, rect] : leaving) {
        auto* ghost = new Ghost(picture, this);
        ghost->setGeometry(rect);
        ghost->setProperty("todoFromY", rect.y());
        ghost->lower();
        ghost->show();
        m_ghosts.append(ghost);
    }
    if (m_moving.isEmpty() && m_ghosts.isEmpty())
        return;
    m_motion->start();
}

void TodoTaskList::finishMotion()
{
    if (m_motion->state() == QAbstractAnimation::Running)
        m_motion->stop();
    for (const Moving& m : std::as_const(m_moving)) {
        if (!m.widget)
            continue;
        m.widget->move(m.widget->x(), m.widget->property("todoTargetY").toInt());
        if (m.arriving)
            m.widget->setGraphicsEffect(nullptr);
    }
    m_moving.clear();
    qDeleteAll(m_ghosts);
    m_ghosts.clear();
}

QWidget* TodoTaskList::row(const QUuid& id) const
{
    return m_rows.value(id);
}

QWidget* TodoTaskList::revealRow(const QUuid& id)
{
    const auto entry =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return !e.header && e.id == id; });
    if (entry == m_entries.end())
        return nullptr;
    watchScrollArea();
    if (m_area && m_areaContent) {
        const QPoint inContent = mapTo(m_areaContent, QPoint(0, entry->y));
        QScrollBar* bar = m_area->verticalScrollBar();
        bar->setValue(std::clamp(inContent.y() - m_area->viewport()->height() / 3, bar->minimum(), bar->maximum()));
    }
    place();
    return m_rows.value(id);
}

int TodoTaskList::realizedRowCount() const
{
    return int(m_rows.size());
}

void TodoTaskList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    finishMotion();
    if (width() != m_width) {
        computePositions(width());
        updateGeometry();
    }
    place();
}

void TodoTaskList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    finishMotion();
    place();
}

void TodoTaskList::paintEvent(QPaintEvent*)
{
    // Nothing of its own to paint; a paint only tells that a frame with the list is going out.
    settleAfterFirstFrame();
}

void TodoTaskList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    place();
}

void TodoTaskList::watchFirstFrame(QAbstractScrollArea* area)
{
    // In a scroll area the viewport and the page in it tell of a paint (watched for scrolling
    // anyway); elsewhere the window does.
    QWidget* window = m_settled || area ? nullptr : QWidget::window();
    if (window == m_windowWatch)
        return;
    if (m_windowWatch)
        m_windowWatch->removeEventFilter(this);
    m_windowWatch = window;
    if (window)
        window->installEventFilter(this);
}

void TodoTaskList::settleAfterFirstFrame()
{
    if (m_settled || m_settling)
        return;
    m_settling = true;
    // After the frame has gone out: the rows just beyond the view are made then, so that
    // scrolling and Tab find them ready.
    QTimer::singleShot(0, this, [this] {
        m_settled = true;
        watchFirstFrame(nullptr);
        if (isVisible())
            place();
    });
}

bool TodoTaskList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::FocusIn) {
        auto* part = qobject_cast<QWidget*>(watched);
        auto* row = part ? dynamic_cast<TodoTaskRow*>(part->parentWidget()) : nullptr;
        if (row && event->type() == QEvent::FocusIn && m_current != row->item().id) {
            m_current = row->item().id;
            applyTabStops();
        }
        if (row && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
            if (modifiers == Qt::NoModifier && moveFocus(row, part, key->key()))
                return true;
        }
    }
    if (!m_settled && event->type() == QEvent::Paint)
        settleAfterFirstFrame();
    const bool frame = watched == m_areaContent || (m_areaViewport && watched == m_areaViewport);
    if (frame && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        finishMotion();
        place();
    }
    return QWidget::eventFilter(watched, event);
}
