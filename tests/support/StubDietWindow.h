#pragma once
// A diet window that does nothing: tests derive from it and override only
// what they look at.

#include "shell/DietWindowHook.h"

struct StubDietWindow : DietWindowHook
{
    bool exists() const override { return true; }
    void create() override {}
    void convertOldDiet(const QString&, const QString&) override {}
    void loadDiet(const QString&, bool) override {}
    void loadFormat(const QString&) override {}
    void present(const QString&, const QString&) override {}
    bool isActive() const override { return false; }
    bool bottomPanelVisible() const override { return false; }
    bool rightPanelVisible() const override { return false; }
};
