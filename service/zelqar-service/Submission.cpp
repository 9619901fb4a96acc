/*
 * Splits a posted form into its seven fields in fixed order, then checks their contents, and
 * separately recomputes the digest that the client sent. The digest check works on the text of the
 * fields as parsed, so it belongs after a successful parse.
 */
#include "Submission.h"
#include "ServiceText.h"

#include <vector>

namespace {

const char* const FIELDS[] = {"v", "game_id", "sn", "name", "topscore", "awards", "new_hs"};
constexpr int FIELD_COUNT = 7;

bool isPrintableName(const std::string& name)
{
    if (name.empty() || name.size() > MAX_NAME_LENGTH)
        return false;
    // Bytes from 128 up fail whether char is signed (negative) or not (over 126).
    for (char c : name)
        if (c < 32 || c > 126)
            return false;
    return true;
}

bool isAwardList(const std::string& text)
{
    if (text.empty())
        return true;
    int previous = -1;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
        // Checked before stoi, which therefore sees one or two digits and cannot throw. A trailing
        // comma leaves an empty item, which fails here.
        if (!isCanonicalNumber(item, 2))
            return false;
        int award = std::stoi(item);
        // Starting from -1 admits 0 first; "3,7" passes, while "7,3" and "3,3" fail.
        if (award > 19 || award <= previous)
            return false;
        previous = award;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

} // namespace

bool parseSubmission(const std::string& body, CSubmission& out)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    for (int i = 0; i < FIELD_COUNT; i++) {
        std::string key = std::string(FIELDS[i]) + "=";
        if (body.compare(start, key.size(), key) != 0)
            return false;
        start += key.size();
        std::size_t end = body.find('&', start);
        // An '&' must follow each field but the last, where one would mean extra data.
        if ((end == std::string::npos) != (i == FIELD_COUNT - 1))
            return false;
        if (end == std::string::npos)
            end = body.size();
        values.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    out.version = values[0];
    out.gameId = values[1];
    out.installationId = values[2];
    out.score = values[4];
    out.awards = values[5];
    out.digest = values[6];
    // Only the name is percent-decoded; an escape in another checked field fails its check. `out`
    // is already filled when this returns false.
    return percentDecode(values[3], out.name) && isPrintableName(out.name) &&
           out.gameId == std::to_string(SERVICE_GAME_ID) && isLowerHex(out.installationId, 32) &&
           isCanonicalNumber(out.score, 9) && isAwardList(out.awards) && isLowerHex(out.digest, 32);
}

bool digestMatches(const CSubmission& submission, const std::string& challenge,
                   const std::string& suffix)
{
    std::string answer = md5Hex(challenge + suffix);
    // The hash depends on this exact order of fields, so changing it would reject existing
    // clients.
    std::string expected = md5Hex(submission.version + answer + submission.gameId +
                                  submission.installationId + submission.score + submission.awards);
    return sameText(expected, submission.digest);
}
