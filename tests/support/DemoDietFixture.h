#pragma once
// The program on a seeded demo root (its bank, its patients, its saved diet)
// with the saved diet open in the run's diet window, as the shell opens it
// through its diet hook. The window is deleted before the context goes.
//
// A test that needs more sets it up after this fixture's SetUp, wrapped in
// ASSERT_NO_FATAL_FAILURE so that it stops where the diet did not open.

#include "diet/DemoData.h"
#include "diet/ui/DietWindowView.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QString>

class DemoDietFixture : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        DietWindowHook* dieta = context->moduleHooks().dietWindow;
        ASSERT_NE(dieta, nullptr);
        dieta->create();
        dieta->loadDiet(DemoData::DietPath, false);
        dieta->present(QDir(root.path()).filePath(DemoData::DietPath), demoPatient);
        window = CurrentDietWindow(*context);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        if (window)
            delete window->widget();
        window = nullptr;
        ProgramFixture::TearDown();
    }

    // The patient's name the diet is presented under (the window's caption).
    QString demoPatient = QStringLiteral("Lucía");
    DietWindowView* window = nullptr;
};
