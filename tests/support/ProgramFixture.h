#pragma once
// A whole program context on a temporary data root, as the program builds it
// at start-up: every service constructed, InstallServices run, the data file
// and its access log open. The process-wide state (seams, dictionary,
// session, data root) is reset before and after each test.
//
// InstallServices puts the real dialogs in place: a test that makes the
// program ask the user sets Hooks().messageDlgChoice to its own answer first.

#include "app/ProgramContext.h"
#include "shell/RecordKinds.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class ProgramFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        ASSERT_TRUE(root.isValid());
        // The vector icons, as the start-up loads them before any window.
        CargaIconosVectoriales();
        context = std::make_unique<ProgramContext>(root.path());
        // The session seeds the record ids from the clock; a test draws the
        // same ids on every run, so records of one date and time keep their
        // order (by id) and its screenshots stay equal from run to run.
        RecordKinds::SeedIdGenerator(1);
        InstallServices(*context);
        context->OpenDataFile();
    }

    void TearDown() override
    {
        context.reset();
        ResetProgramState();
    }

    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
};
