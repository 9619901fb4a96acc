/*
 * Text helpers for what the service receives, hands out and shows: hex and random text, an MD5
 * digest, comparison, percent-decoding, HTML escaping and strict format checks. They keep no state
 * between calls. The decoder and the checks refuse bad input by returning false, while visibleText
 * repairs it by putting a replacement character where a byte sequence is broken.
 */
#include "ServiceText.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace {

const char HEX_DIGITS[] = "0123456789abcdef";

// Two digits a byte, the high half first: 0xAF becomes "af".
std::string toHex(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; i++) {
        text += HEX_DIGITS[bytes[i] >> 4];
        text += HEX_DIGITS[bytes[i] & 15];
    }
    return text;
}

bool isUnreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~';
}

const char REPLACEMENT[] = "\xEF\xBF\xBD";

// The bytes of a UTF-8 character that starts with `lead`; 0 when none
// does (a continuation byte, the start of an overlong form of ASCII, or
// of a code point past U+10FFFF).
std::size_t utf8Length(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead < 0xC2)
        return 0;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    return lead < 0xF5 ? 4 : 0;
}

// The bytes of the UTF-8 character at `at` (`whole`), or else of the
// longest start of one there, at least one byte. The range of a lead
// byte's second byte shuts out the other overlong forms, surrogates and
// code points past U+10FFFF.
std::size_t utf8Sequence(const std::string& text, std::size_t at, bool& whole)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = utf8Length(lead);
    // After 0xE0 a second byte below 0xA0 would be an overlong form, as would one below 0x90 after
    // 0xF0. After 0xED a byte above 0x9F would make a surrogate, and after 0xF4 one above 0x8F
    // would pass U+10FFFF.
    unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    // Starts at one even for an invalid lead byte, so that a caller stepping by the result always
    // moves on.
    std::size_t taken = 1;
    for (; taken < length && at + taken < text.size(); taken++) {
        unsigned char next = static_cast<unsigned char>(text[at + taken]);
        if (next < low || next > high)
            break;
        // Only the second byte has a narrowed range; later ones may be any continuation byte.
        low = 0x80;
        high = 0xBF;
    }
    whole = length > 0 && taken == length;
    return taken;
}

} // namespace

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Returns twice as many digits as bytes asked for, so 16 gives 32. It throws when OpenSSL has no
// random bytes, so a caller never gets a predictable value.
std::string randomHex(int bytes)
{
    std::vector<unsigned char> buffer(static_cast<std::size_t>(bytes));
    if (RAND_bytes(buffer.data(), bytes) != 1)
        throw std::runtime_error("no random bytes");
    return toHex(buffer.data(), buffer.size());
}

std::string md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return toHex(digest, length);
}

bool sameText(const std::string& a, const std::string& b)
{
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
    // much of a guess was right. It needs equal lengths, hence the size test first.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Strict: a character that is neither unreserved nor part of an escape fails the whole text, '+'
// and '/' included. On false, out may hold the part decoded so far.
bool percentDecode(const std::string& text, std::string& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be there: "%4" has size 2, and 0 + 2 >= 2 refuses it.
            if (i + 2 >= text.size())
                return false;
            int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            // "%41" gives 4 * 16 + 1 = 65, an 'A'. An escape may yield any byte, zero included.
            out += char(high * 16 + low);
            i += 2;
        } else if (isUnreserved(c)) {
            out += c;
        } else {
            return false;
        }
    }
    return true;
}

// Single quotes pass unchanged, so an attribute value that holds the result must stand in double
// quotes.
std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string visibleText(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        bool whole = false;
        std::size_t length = utf8Sequence(text, at, whole);
        unsigned char lead = static_cast<unsigned char>(text[at]);
        // Tabs and line breaks count as control characters and are replaced too.
        bool control = length == 1 && (lead < 0x20 || lead == 0x7F);
        out += whole && !control ? text.substr(at, length) : REPLACEMENT;
        at += length;
    }
    return out;
}

// Refusing leading zeros and signs leaves each number one spelling: "0" and "70" pass, "07" and
// "+7" do not.
bool isCanonicalNumber(const std::string& text, int maxDigits)
{
    if (text.empty() || int(text.size()) > maxDigits || (text[0] == '0' && text.size() > 1))
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool isLowerHex(const std::string& text, std::size_t length)
{
    if (text.size() != length)
        return false;
    // hexValue takes both cases, so capitals are refused separately.
    for (char c : text)
        if (hexValue(c) < 0 || (c >= 'A' && c <= 'F'))
            return false;
    return true;
}
