#pragma once

#include "support/privatecups.h"

#include <gtest/gtest.h>

#include <memory>

namespace zvq::test {

// A test with a print scheduler of its own; skipped where CUPS is not installed.
class CupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString why = PrivateCups::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        cups = std::make_unique<PrivateCups>();
        ASSERT_TRUE(cups->running()) << cups->error().toStdString();
    }

    std::unique_ptr<PrivateCups> cups;
};

} // namespace zvq::test
