// A hostile hiscore submission body posted to the service. A body that is
// taken holds exactly the fields the service stores, each in its form.

#include "Submission.h"
#include "ServiceText.h"
#include "tests/fuzz/FuzzInput.h"

using FuzzInput::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSubmission submission;
    if (!parseSubmission(FuzzInput::text(data, size), submission))
        return 0;
    require(!submission.name.empty() && submission.name.size() <= std::size_t(MAX_NAME_LENGTH));
    require(isCanonicalNumber(submission.score, 9));
    require(isLowerHex(submission.installationId, 32) && isLowerHex(submission.digest, 32));
    std::stoll(submission.score); // the service stores it as a number
    digestMatches(submission, "0123456789abcdef0123456789abcdef", "fourteen chars");
    return 0;
}
