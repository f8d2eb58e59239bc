/*
 * Wraps gtest's ASSERT_TRUE and EXPECT_TRUE for any value with ok() and error().message(),
 * streaming the message on failure.
 */
#pragma once
// Assertions on Result/Status that print the error's text when they fail.

#include <gtest/gtest.h>

#define VELMORA_RESULT_TEXT(r) ((r).ok() ? std::string() : (r).error().message().toStdString())
// The expression is bound once to a reference, so it runs a single time although both the check
// and the text use it.
#define ASSERT_OK(expr)                                                     \
    do {                                                                    \
        const auto& velmora_r_ = (expr);                                    \
        ASSERT_TRUE(velmora_r_.ok()) << VELMORA_RESULT_TEXT(velmora_r_);    \
    } while (0)
#define EXPECT_OK(expr)                                                     \
    do {                                                                    \
        const auto& velmora_r_ = (expr);                                    \
        EXPECT_TRUE(velmora_r_.ok()) << VELMORA_RESULT_TEXT(velmora_r_);    \
    } while (0)
