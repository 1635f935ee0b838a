/* A game for menu tests: the stand-in renderer's services, an
 * "input.mouse_clicked" event to click with, a "test" plugin whose services
 * record how they were called, and the menu plugin itself, started. */
#ifndef TESTS_MENU_FIXTURE_H
#define TESTS_MENU_FIXTURE_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "button.h"
#include "glob.h"
#include "menu.h"
#include "stand_in_renderer.h"

namespace tarrow_test {

/* One call of a "test." service. */
struct test_call {
    std::string service;
    std::vector<std::string> arguments; /* each argument as text */
    bool result_slot = false;
};

class MenuGame : public testing::Test {
public:
    void SetUp() override;
    /* Whether the stand-in renderer offers the fills (the state looks). */
    virtual bool with_fills() const { return false; }
    /* Whether the stand-in renderer offers the label and sprite services. */
    virtual bool with_decor() const { return false; }
    void TearDown() override;

    /* Writes text to a file of the test's directory and returns its path. */
    std::string write_file(const std::string& name, const std::string& text);
    /* Writes and loads a menu file; the stderr it produced is kept in log. */
    menu* load(const std::string& yaml);
    /* Fires "input.mouse_clicked" as the input plugin does. */
    void click(double x, double y, char mask = 0);
    /* Calls a service by name with the given argument vector. */
    void call(const char* name, void* result, void** argv);
    /* Makes a button through "menu.button_create" and returns its id. */
    uint32_t create_button(const char* text, float x, float y, float width, float height);
    /* The live button with that caption, or null. */
    button* find_button(const std::string& text) const;
    /* Live buttons that have a bound service. */
    uint32_t bound_buttons() const;

    game* g = nullptr;
    glob* record = nullptr;
    stand_in_recording& renderer = stand_in_recorder();
    std::string dir;
    std::string log;
    std::string loaded_path;
    /* Element ids carried by "menu.button_clicked", in order. */
    std::vector<uint32_t> clicked;
    std::vector<test_call> test_calls;
    event* evt_mouse_clicked = nullptr;
};

/* The menu file every example test starts from: screens title (Start,
 * Quit) and options (Back), Start and Back switching between them. */
extern const char* const k_example_menu;

/* The fixture running now (listeners and test services reach it here). */
MenuGame* current_menu_game();

/* The log line llog writes for the menu plugin in the fixture's game. */
std::string menu_line(const char* level, const std::string& message);

} // namespace tarrow_test

#endif
