#pragma once
// Windows of later modules that the post-start commands of developer builds
// open (the main window's EjecutaPostArranque); each module fills in its
// entry at start-up.

#include <functional>

class QWidget;

struct PostStartLinks
{
    // The patient chooser beside the anchor, modal ("DlgPacientes").
    std::function<void(QWidget* anchor)> choosePatient;
};
