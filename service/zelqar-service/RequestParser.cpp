#include "RequestParser.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

#include <algorithm>

namespace http = boost::beast::http;
namespace net = boost::asio;

CRequestParser::CRequestParser(std::size_t headerBytes, std::size_t headerFields, std::size_t bodyBytes)
    : fieldsLeft(headerFields)
{
    header_limit(std::uint32_t(headerBytes));
    body_limit(std::uint64_t(bodyBytes));
}

// Beast takes a folded line (one that begins with a space or a tab) as
// more of the field before it, so the header's lines are looked at before
// it parses them, each byte once however slowly they come: the bytes it
// does not use come again at the next call. What follows the blank line
// that ends the header is the body, and may begin its lines as it likes.
std::size_t CRequestParser::feed(string_view bytes, error_code& ec)
{
    for (; looked < bytes.size() && !headerEnded; looked++) {
        char c = bytes[looked];
        if (lineBegins && (c == ' ' || c == '\t')) {
            ec = http::error::bad_field;
            return 0;
        }
        headerEnded = lineBegins && c == '\r';
        lineBegins = c == '\n';
    }
    std::size_t used = put(net::buffer(bytes.data(), bytes.size()), ec);
    looked -= std::min(looked, used);
    return used;
}

void CRequestParser::on_request_impl(verb, string_view methodText, string_view target, int version,
                                     error_code&)
{
    parsed.method = std::string(methodText);
    parsed.target = std::string(target);
    httpVersion = version;
}

void CRequestParser::on_field_impl(field name, string_view, string_view value, error_code& ec)
{
    if (fieldsLeft-- == 0) {
        ec = http::error::header_limit;
        return;
    }
    if (name == field::host)
        hosts++;
    if (name == field::cookie && !cookieSeen) {
        parsed.cookie = std::string(value);
        cookieSeen = true;
    } else if (name == field::expect) {
        expectContinue = boost::beast::iequals(value, "100-continue");
    } else if (name == field::transfer_encoding && !boost::beast::iequals(value, "chunked")) {
        // Beast would take a body it cannot decode as it stands, or none;
        // no client of ours sends any coding but chunked.
        ec = http::error::bad_transfer_encoding;
    }
}

// HTTP/1.1 names the host it asks in every request; one from before it may
// name none.
void CRequestParser::on_header_impl(error_code& ec)
{
    if (hosts > 1 || (hosts == 0 && httpVersion != 10))
        ec = http::error::bad_field;
}

std::size_t CRequestParser::on_body_impl(string_view body, error_code&)
{
    parsed.body.append(body.data(), body.size());
    return body.size();
}

std::size_t CRequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec)
{
    return on_body_impl(body, ec);
}
