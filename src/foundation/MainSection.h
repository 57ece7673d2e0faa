#pragma once
// The pages of the main window, in sidebar order.
#include <array>

enum class MainSection { captions, history, glossary, languages, settings, help };

inline constexpr std::array<MainSection, 6> allMainSections = {
    MainSection::captions, MainSection::history, MainSection::glossary,
    MainSection::languages, MainSection::settings, MainSection::help,
};
