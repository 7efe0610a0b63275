/*
 * Scans the bytes once, counting open brackets outside string literals, and stops at the first one
 * that exceeds the limit.
 */
#include "platform/foundation/json_limits.h"

namespace platform {

bool jsonNestingWithin(const QByteArray& json, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth)
                return false;
            break;
        case ']':
        case '}':
            // A stray closer must not take the depth below zero, or later openers would be
            // undercounted: "]][[" with a limit of 1 is still refused.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

}  // namespace platform
