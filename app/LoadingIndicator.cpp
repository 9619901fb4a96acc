#include "app/LoadingIndicator.h"
#include "app/StateFlags.h"

// The loading picture itself is not built yet; the flag already paces the
// loader through its one frame of waiting.
void showLoadingIndicator()
{
    gLoadingShown = true;
}

void hideLoadingIndicator()
{
    gLoadingShown = false;
}
