#include "app/ProgramServices.h"

#include "core/ChoiceDialogHook.h"
#include "core/Files.h"
#include "core/MessagingLinks.h"
#include "core/NumberText.h"
#include "core/Stopwatch.h"
#include "core/dialogs/MessageDlgChoice.h"
#include "core/dialogs/RunTimeWindows.h"
#include "platform/dataset/FieldNumberText.h"

#include <QDir>

void PrepareProgramServices(const QString& dataRoot)
{
    QDir().mkpath(dataRoot);
    SetDataRootFolder(dataRoot);
    setFieldNumberText({[](double v) { return FloatToGeneralText(v); },
                        [](const QString& t, double& v) { return TryTextToFloat(t, v); }});
    SetMessageDlgChoiceHook(&MessageDlgChoice);
    SetShowTextHook([](const QString&, const QString& text) { ShowTextWindow(text); });
    InstallKeyTracker();
}
