#pragma once
// Small text helpers of the service.

#include <string>

// `bytes` random bytes from OpenSSL, as lowercase hexadecimal.
std::string randomHex(int bytes);

// MD5 of `text` as 32 lowercase hexadecimal characters.
std::string md5Hex(const std::string& text);

// Compares without leaking, through timing, where two texts differ.
bool sameText(const std::string& a, const std::string& b);

// The value of a hexadecimal digit of either case; -1 for anything else.
int hexValue(char c);

// Decodes %XX escapes; only unreserved characters may stand unescaped.
// False for anything else ('+', a bad escape, a reserved character).
bool percentDecode(const std::string& text, std::string& out);

// Escapes & < > " for HTML text and attribute values.
std::string htmlEscape(const std::string& text);

// The text as UTF-8 that a reader can see: each byte sequence that is no
// character (the longest start of one counts once) and each control
// character (C0 and DEL) becomes U+FFFD, so that what was there still
// shows.
std::string visibleText(const std::string& text);

// True for 1 to `maxDigits` decimal digits without a leading zero ("0" is
// fine).
bool isCanonicalNumber(const std::string& text, int maxDigits);

bool isLowerHex(const std::string& text, std::size_t length);
