// The framework's public headers as C++, with the layouts C sees.
#include <gtest/gtest.h>
#include <stddef.h>

#include "quenby/plugin_module.h"
#include "quenby/quenby.h"

extern "C" int headers_c_game_name_offset(void);

namespace {

TEST(FrameworkHeaders, CAndCppAgreeOnTheRecords)
{
    EXPECT_EQ(headers_c_game_name_offset(), static_cast<int>(offsetof(game, name)));
    EXPECT_EQ(sizeof(event_listener) % sizeof(void*), 0u);
    EXPECT_EQ(offsetof(service, owner), 0u);
    EXPECT_EQ(offsetof(event, listeners), 8u);
}

}
