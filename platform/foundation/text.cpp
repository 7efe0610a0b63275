#include "platform/foundation/text.h"

#include <QCollator>
#include <QLocale>
#include <memory>

namespace platform {

namespace {
struct ThreadCollator {
    QLocale locale;
    std::unique_ptr<QCollator> collator;
};
}  // namespace

int localizedStandardCompare(const QString& a, const QString& b)
{
    // QCollator is not thread-safe; one per thread, rebuilt when the default locale changes.
    thread_local ThreadCollator tc;
    // Comparing locales is cheap; asking for a locale's name allocates on every call.
    const QLocale locale;
    if (!tc.collator || tc.locale != locale) {
        tc.locale = locale;
        tc.collator = std::make_unique<QCollator>(locale);
        tc.collator->setNumericMode(true);
        tc.collator->setCaseSensitivity(Qt::CaseInsensitive);
        tc.collator->setIgnorePunctuation(false);
    }
    return tc.collator->compare(a, b);
}

QString foldCaseAndDiacritics(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

}  // namespace platform
