#pragma once
// A request parser that keeps only what the routes read (method, target,
// the Cookie header, the body) and refuses a header of too many fields,
// any transfer coding but chunked, a line folded onto the one before it
// and a Host field missing from HTTP/1.1 or given twice, over the header
// and body limits of Boost.Beast's parser.

#include "HttpMessages.h"

#include <boost/beast/http/basic_parser.hpp>

#include <cstddef>
#include <string>

class CRequestParser : public boost::beast::http::basic_parser<true> {
public:
    CRequestParser(std::size_t headerBytes, std::size_t headerFields, std::size_t bodyBytes);
    // What was read into `request` (all but the remote address).
    CRequest& request() { return parsed; }
    // Parses what it can of `bytes`, which begin with those it did not
    // use at the call before; the bytes it used.
    std::size_t feed(boost::beast::string_view bytes, boost::beast::error_code& ec);
    int version() const { return httpVersion; }
    // The client waits for "100 Continue" before it sends its body.
    bool expectsContinue() const { return expectContinue; }

private:
    using string_view = boost::beast::string_view;
    using error_code = boost::beast::error_code;
    using field = boost::beast::http::field;
    using verb = boost::beast::http::verb;

    void on_request_impl(verb method, string_view methodText, string_view target, int version,
                         error_code& ec) override;
    void on_response_impl(int, string_view, int, error_code&) override {}
    void on_field_impl(field name, string_view nameText, string_view value, error_code& ec) override;
    void on_header_impl(error_code& ec) override;
    void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
    std::size_t on_body_impl(string_view body, error_code& ec) override;
    void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
    std::size_t on_chunk_body_impl(std::uint64_t, string_view body, error_code& ec) override;
    void on_finish_impl(error_code&) override {}

    CRequest parsed;
    std::size_t fieldsLeft;
    int httpVersion = 0;
    int hosts = 0;
    bool expectContinue = false;
    bool cookieSeen = false;
    // How far feed() has looked for folded lines into the bytes it is
    // given, and where it stands there.
    std::size_t looked = 0;
    bool lineBegins = false, headerEnded = false;
};
