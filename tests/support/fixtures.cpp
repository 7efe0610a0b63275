#include "support/fixtures.h"

namespace testsupport {

void clearStandardDefaults()
{
    auto& store = platform::UserDefaults::standard();
    for (const QString& key : store.keys())
        store.remove(key);
}

}  // namespace testsupport
