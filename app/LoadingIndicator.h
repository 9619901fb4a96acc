#pragma once
// The loading picture shown for one frame before a level is built.

void showLoadingIndicator();
void hideLoadingIndicator();
