#pragma once
#include <QByteArrayView>
#include <QtGlobal>

namespace platform::inifile {

// What tells one value's bytes in the settings file from another's: their length and a 128-bit
// hash of them (not a cryptographic one: it guards against change, not against an adversary).
// The same in every process on one machine, unlike Qt's seeded hashes.
struct ValueStamp {
    qsizetype length = -1;
    quint64 hash[2] = {0, 0};
    friend bool operator==(const ValueStamp&, const ValueStamp&) = default;
};
ValueStamp stampOf(QByteArrayView valueBytes);

}  // namespace platform::inifile
