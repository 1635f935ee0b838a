/* Binding buttons to services from a menu file: a service taking a raw
 * buffer is refused whole, text that is no number is refused for a number,
 * and each refusal names the argument, the service, the button and the
 * file; the buttons stay drawn but unbound. */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "tarrow/dynamic_call.h"

using tarrow_test::menu_line;

namespace {

/* Names of the "bind." services called, in order. */
std::vector<std::string> g_called;
void note_call(service* svc, void*, void**) { g_called.push_back(svc->name); }

class MenuBinding : public tarrow_test::MenuGame {
protected:
    void SetUp() override
    {
        MenuGame::SetUp();
        g_called.clear();
    }

    /* Registers a "bind." service of the test plugin with these argument types. */
    void add_service(const char* name, std::vector<const char*> types)
    {
        call_type_info* info =
            dynamic_call_create_type_info("void", static_cast<int32_t>(types.size()), types.data());
        ASSERT_NE(service_create(plugin_get(g, "test"), name, note_call, info), nullptr) << name;
    }

    /* A menu of one screen "a" whose one button (captioned Go unless
     * caption is null) is bound to service with the argv given as a flow
     * sequence; loaded, the log kept. */
    menu* load_bound(const char* service, const std::string& argv, const char* caption = "Go")
    {
        std::string yaml = "name: main\nstart_screen: a\nscreens:\n  - name: a\n    buttons:\n      - ";
        if (caption != nullptr) {
            yaml += std::string("text: ") + caption + "\n        ";
        }
        yaml += std::string("position: {x: 0, y: 0}\n        size: {x: 0.5, y: 0.5}\n        action: {service: ") +
                service + ", argv: " + argv + "}\n";
        return load(yaml);
    }

    /* The line after a message naming the place in the loaded file. */
    std::string place(int line, int column) const
    {
        return menu_line("warning", "at \"" + loaded_path + "\" line " + std::to_string(line) + ", column " +
                                        std::to_string(column));
    }

    /* The log after the loading line. */
    std::string messages() const { return log.substr(log.find('\n') + 1); }
};

/* The renderer's sprite-from-pixels signature: an "unsigned char*" the type
 * system reads as a string, whose length the service takes from the sizes. */
TEST_F(MenuBinding, AServiceTakingARawBufferIsNotBoundAndSaysWhereItWasAsked)
{
    add_service("bind.pixels", {"unsigned char*", "uint16_t", "uint16_t", "uint16_t", "uint16_t", "uint16_t"});
    ASSERT_NE(load_bound("bind.pixels", "[AAAA, 8192, 8192, 1, 1, 1]"), nullptr);
    EXPECT_EQ(messages(), menu_line("warning", "Refused to bind the button \"Go\" of screen \"a\" in \"" + loaded_path +
                                                   "\" to service \"bind.pixels\": its argument 0 (\"unsigned "
                                                   "char*\") is a raw buffer, which a menu file cannot give.") +
                              place(9, 27)); /* the service's name */
    EXPECT_EQ(record->buttons.count, 1u);
    EXPECT_EQ(bound_buttons(), 0u);
    click(0, 0);
    EXPECT_THAT(g_called, testing::IsEmpty());
    EXPECT_THAT(clicked, testing::SizeIs(1)); // still drawn and clicked
}

TEST_F(MenuBinding, TextTypesBindAndEveryOtherStringTypedPointerIsARawBuffer)
{
    struct type_case {
        const char* type;
        bool text;
    };
    const type_case cases[] = {
        {"char*", true},           {"const char*", true},     {"char const *", true},  {"const wchar_t*", true},
        {"wchar_t *", true},       {"unsigned char*", false}, {"signed char*", false}, {"const unsigned char*", false},
        {"unsigned wchar_t*", false},
    };
    int n = 0;
    for (const type_case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string name = "bind.s" + std::to_string(n++);
        add_service(name.c_str(), {"uint32_t", c.type});
        ASSERT_NE(load_bound(name.c_str(), "[7, text]", nullptr), nullptr);
        const std::string refusal = "Refused to bind a button without text of screen \"a\" in \"" + loaded_path +
                                    "\" to service \"" + name + "\": its argument 1 (\"" + c.type +
                                    "\") is a raw buffer, which a menu file cannot give.";
        EXPECT_EQ(messages(), c.text ? "" : menu_line("warning", refusal) + place(8, 27));
        click(0, 0);
        EXPECT_EQ(g_called, c.text ? std::vector<std::string>{name} : std::vector<std::string>{});
        g_called.clear();
        call("menu.destroy", nullptr, std::vector<void*>{&record->last_menu_id}.data());
    }
}

TEST_F(MenuBinding, TextThatIsNoNumberIsRefusedForANumber)
{
    add_service("bind.numbers", {"uint8_t", "int32_t", "uint64_t", "float", "double"});
    struct number_case {
        const char* argv;
        int refused; /* the argument refused, or -1 when the button binds */
    };
    const number_case cases[] = {
        {"[1, -2, 3, 0.5, 1e3]", -1},
        {"[' 300', '+7', '-1', '1.5x', .25]", -1}, /* numbers as atoi and atof begin to read them */
        {"[abc, 2, 3, 0.5, 1]", 0},
        {"[1, '-', 3, 0.5, 1]", 1},
        {"[1, 2, 'x3', 0.5, 1]", 2},
        {"[1, 2, 3, ' ', 1]", 3},
        {"[1, 2, 3, 0.5, e5]", 4},
    };
    const char* const types[] = {"uint8_t", "int32_t", "uint64_t", "float", "double"};
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.argv);
        ASSERT_NE(load_bound("bind.numbers", c.argv), nullptr);
        click(0, 0);
        if (c.refused < 0) {
            EXPECT_EQ(messages(), "");
            EXPECT_EQ(g_called, std::vector<std::string>{"bind.numbers"});
        } else {
            const std::string key = std::to_string(c.refused);
            EXPECT_THAT(messages(), testing::MatchesRegex("\\[warning\\] menu-test/menu: Argument " + key +
                                                          " \\(\".*\"\\) for service \"bind.numbers\" is not a "
                                                          "number \\(" + types[c.refused] +
                                                          "\\): the button \"Go\" of screen \"a\" in \".*\" will "
                                                          "not be bound.\n\\[warning\\] menu-test/menu: at \".*\" "
                                                          "line 9, column [0-9]+\n"));
            EXPECT_THAT(messages(), testing::HasSubstr(loaded_path));
            EXPECT_THAT(g_called, testing::IsEmpty());
        }
        g_called.clear();
        call("menu.destroy", nullptr, std::vector<void*>{&record->last_menu_id}.data());
    }
}

/* The builder's three lines stay as they are; the line after them says
 * which button of which file it was. */
TEST_F(MenuBinding, AWrongArgumentCountNamesTheButtonAndTheFile)
{
    add_service("bind.two", {"const char*", "const char*"});
    ASSERT_NE(load_bound("bind.two", "[a, b, c]"), nullptr);
    EXPECT_EQ(messages(), "Cannot create argument list: Wrong number of arguments\n    Required: 2\n    Provided: 3\n" +
                              menu_line("warning", "The button \"Go\" of screen \"a\" in \"" + loaded_path +
                                                       "\" is not bound to service \"bind.two\": it takes 2 "
                                                       "arguments, the file gives 3") +
                              place(9, 43)); /* the argv sequence */
    EXPECT_EQ(bound_buttons(), 0u);
}

}
