#include "RequestParser.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>

namespace http = boost::beast::http;

CRequestParser::CRequestParser(std::size_t headerBytes, std::size_t headerFields, std::size_t bodyBytes)
    : fieldsLeft(headerFields)
{
    header_limit(std::uint32_t(headerBytes));
    body_limit(std::uint64_t(bodyBytes));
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

std::size_t CRequestParser::on_body_impl(string_view body, error_code&)
{
    parsed.body.append(body.data(), body.size());
    return body.size();
}

std::size_t CRequestParser::on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec)
{
    return on_body_impl(body, ec);
}
