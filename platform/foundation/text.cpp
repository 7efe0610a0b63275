#include "platform/foundation/text.h"

#include <QCollator>
#include <QLocale>
#include <memory>

#include "platform/foundation/locale_conventions.h"

#include <unicode/unistr.h>
#include <unicode/uchar.h>

namespace platform {

namespace {
struct ThreadCollator {
    QLocale locale;
    std::unique_ptr<QCollator> collator;
};

QCollator& threadCollator()
{
    // QCollator is not thread-safe; one per thread, rebuilt when the default locale changes.
    thread_local ThreadCollator tc;
    // Comparing locales is cheap; asking for a locale's name allocates on every call.
    const QLocale locale;
    if (!tc.collator || tc.locale != locale) {
        tc.locale = locale;
        tc.collator = std::make_unique<QCollator>(conventionsLocale(locale));
        tc.collator->setNumericMode(true);
        tc.collator->setCaseSensitivity(Qt::CaseInsensitive);
        tc.collator->setIgnorePunctuation(false);
    }
    return *tc.collator;
}

}  // namespace

int localizedStandardCompare(const QString& a, const QString& b)
{
    return threadCollator().compare(a, b);
}

QCollatorSortKey localizedSortKey(const QString& text)
{
    return threadCollator().sortKey(text);
}

QString foldCaseAndDiacritics(const QString& text)
{
    // Full case folding (ICU) first, so "Straße" matches "strasse" and a ligature matches its
    // letters (QString::toCaseFolded only does one-to-one folds); then decompose and drop the
    // marks, including any that the folding itself produced ("İ" → "i" + dot above).
    icu::UnicodeString u(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    u.foldCase(U_FOLD_CASE_DEFAULT);
    const QString folded(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
    const QString decomposed = folded.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c);
    }
    return out;
}

}  // namespace platform
