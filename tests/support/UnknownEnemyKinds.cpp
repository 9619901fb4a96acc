/*
 * Installs a hook that sends each reported kind to the living UnknownKindsExpected or, without
 * one, to a test failure.
 */
#include "tests/support/UnknownEnemyKinds.h"
#include "app/UnknownEnemyKind.h"

#include <gtest/gtest.h>

namespace TestSupport {

namespace {

std::vector<int>* gExpectedKinds = nullptr; // while an UnknownKindsExpected exists

void reportToTest(int kind)
{
    if (gExpectedKinds)
        gExpectedKinds->push_back(kind);
    else
        ADD_FAILURE() << "enemy kind " << kind << " was reported unknown";
}

} // namespace

void failOnUnknownEnemyKinds() { gUnknownEnemyKindHook = reportToTest; }

// The pointer holds one object at a time, so two must not overlap.
UnknownKindsExpected::UnknownKindsExpected() { gExpectedKinds = &reported; }

UnknownKindsExpected::~UnknownKindsExpected() { gExpectedKinds = nullptr; }

} // namespace TestSupport
