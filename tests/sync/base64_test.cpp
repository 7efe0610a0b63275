// The base64 that the GitHub backend reads and writes against Qt's own, which it replaces.
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/foundation/base64.h"

namespace {

std::optional<QByteArray> qtDecoded(const QByteArray& text)
{
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? std::optional(decoded.decoded) : std::nullopt;
}

}  // namespace

TEST(Base64, ReadsAndWritesAsQtDoes)
{
    // Every padding and every misplaced '=' or stray character Qt refuses or takes.
    const QByteArray texts[] = {"", "QQ==", "QUI=", "QUJD", "Q===", "====", "QQ", "QUJ", "QQ=", "QR==", "QUJDRA",
                                "Q", "QUJD\n", "QU=D", "=QUJ", "QUJD===", "QQ==QQ==", "QUJDRA==", "QUJDRA=",
                                "QUJDRA===", "Q=Q=", "QQ=a", "QU-D", "QU_D", "QUJ!", "////", "++++", "AAA="};
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.constData());
        EXPECT_EQ(platform::fromBase64Strict(text), qtDecoded(text));
    }
    // Bytes of every value at every length of a group, and texts of them with one character
    // replaced by each byte value.
    QRandomGenerator random(43);
    for (int length = 0; length < 40; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        const QByteArray written = platform::toBase64(bytes);
        ASSERT_EQ(written, bytes.toBase64());
        ASSERT_EQ(platform::fromBase64Strict(written), std::optional(bytes));
        if (written.isEmpty())
            continue;
        QByteArray changed = written;
        const qsizetype at = random.bounded(int(written.size()));
        for (int c = 0; c < 256; ++c) {
            changed[at] = char(c);
            ASSERT_EQ(platform::fromBase64Strict(changed), qtDecoded(changed)) << changed.constData();
        }
    }
    // Long texts, read in blocks: every byte value at every place of the first blocks and of the
    // last (padding included).
    for (const int length : {64, 100, 301}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& c : bytes)
            c = char(random.bounded(256));
        const QByteArray written = bytes.toBase64();
        ASSERT_EQ(platform::fromBase64Strict(written), std::optional(bytes));
        for (qsizetype at = 0; at < written.size(); ++at) {
            if (at >= 40 && at < written.size() - 40)
                continue;
            QByteArray changed = written;
            for (int c = 0; c < 256; ++c) {
                changed[at] = char(c);
                ASSERT_EQ(platform::fromBase64Strict(changed), qtDecoded(changed)) << at << ' ' << c;
            }
        }
    }
}
