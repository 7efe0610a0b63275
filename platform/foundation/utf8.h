#pragma once
// Decoding UTF-8 one sequence at a time, for the hand-written readers of large files that check,
// unescape and decode their text in one pass (QString::fromUtf8 would take a second pass, and
// replaces what is ill-formed instead of reporting it).

namespace platform {

// The character of the well-formed UTF-8 sequence at `data` (before `end`), its length in
// `length`; char32_t(-1) for anything else: a lead byte of no sequence, a stray or missing
// continuation byte, an overlong form, a surrogate, a code past U+10FFFF.
inline char32_t decodeUtf8(const unsigned char* data, const unsigned char* end, int& length)
{
    constexpr char32_t bad = char32_t(-1);
    const unsigned char lead = data[0];
    // The second byte's range is narrower after some lead bytes: that rules out the overlong
    // forms, the surrogates and the codes past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return bad;
    }
    if (end - data < length || data[1] < low || data[1] > high)
        return bad;
    code = (code << 6) | (data[1] & 0x3F);
    for (int k = 2; k < length; ++k) {
        if ((data[k] & 0xC0) != 0x80)
            return bad;
        code = (code << 6) | (data[k] & 0x3F);
    }
    return code;
}

// U+FDD0 to U+FDEF and the last two codes of every plane: well-formed, but never meant as text.
constexpr bool isNoncharacter(char32_t code)
{
    return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
}

}  // namespace platform
