#pragma once
// What the shell asks of the diet window (`TFrmMainABS`) when it loads it and
// opens a diet in it. The diet window registers its implementation at
// start-up; until then the shell's diet commands say that it is not available.

#include "core/DateTimeTypes.h"

#include <QString>

#include <optional>

class DietWindowHook
{
public:
    virtual ~DietWindowHook() = default;

    virtual bool exists() const = 0;
    // Creates the diet window behind the other windows (the background
    // window brought to the front first, the active window brought back
    // afterwards) and lets it load its default food bank or ask for one
    // (`CargarBancoDefault_O_Pregunta`).
    virtual void create() = 0;

    // Converts a diet of the older format: loads it (`CargarGuardarDietaNoABS`),
    // saves it in the current format under the new name
    // (`CargarGuardarDietaABS` with `cgGuardar`), hides the progress panel and
    // sets the bank in use to "????".
    virtual void convertOldDiet(const QString& oldPath, const QString& newPath) = 0;
    // Loads a diet (`cgCargar`), clearing its closing date when asked, and refreshes.
    virtual void loadDiet(const QString& path, bool clearClosingDate) = 0;
    // Loads a format (`cgCargarFormato`) as a new diet and refreshes.
    virtual void loadFormat(const QString& formatName) = 0;
    // Records the file name (empty for a new diet), disables saving,
    // activates the buttons, updates the caption, restores the layout, shows
    // the central panel, gives it the patient's name, repaints the title bar,
    // and shows the window in front.
    virtual void present(const QString& fileName, const QString& patientName) = 0;

    // The closing of the program while the diet window is in front: asks to
    // save the current diet (`GuardarDietaActualTRV_SeCancela`) and, unless
    // the user cancels, closes the diet window.
    virtual void askSaveAndClose() {}

    // The panels whose toggles the menu bar shows.
    // The window's report action (`ActReport`), for the menu bar's "Informes"
    // while the diet window is in front.
    virtual void runReport() {}
    virtual bool isActive() const = 0;
    virtual bool bottomPanelVisible() const = 0; // `PnlAbajo`
    virtual bool rightPanelVisible() const = 0;  // `PnlDerecha`
    // The menu bar's view toggles ("Ver Evolutivo", "Ver Mapa").
    virtual void toggleBottomPanel() {}
    virtual void toggleRightPanel() {}

    // The save-before-leaving question: whether the diet has unsaved changes
    // (`ActGuardar` enabled), saving it (true when it is saved), and closing
    // the window. A diet window that does not tell keeps its diet open.
    virtual bool hasUnsavedChanges() const { return false; }
    virtual bool save() { return false; }
    virtual void close() {}

    // The diet shown: its file path relative to the data root (`FullFilePath`,
    // empty for a new diet), its closing date (`FechaDeCierre`, 0 when open)
    // and the food bank in use (`BancoActual`).
    virtual QString dietFilePath() const { return {}; }
    virtual TDateTime dietClosingDate() const { return 0; }
    virtual QString currentBank() const { return {}; }
    // Opens a food bank only to learn whether it is a fitness bank (through
    // a working copy, the bank itself untouched); nothing when it cannot be
    // opened.
    virtual std::optional<bool> isFitnessBank(const QString& bankFile) { (void)bankFile; return std::nullopt; }
    // The diet window's bank editor command (`ActPersonalizarExecute`): the
    // editor on the window's bank, the diet recalculated when the bank file
    // changed. False when the window does not offer it.
    virtual bool editBank() { return false; }
    // The new-diet wizard, modal: for the patient idPaciente (> 0), a new
    // patient whose personal data it asks first (-1) or no patient (0, the
    // diet then named with fileName proposed). True when a diet was created
    // and saved; false when cancelled or when the window does not offer it.
    virtual bool newDietWizard(int idPaciente, const QString& fileName)
    {
        (void)idPaciente;
        (void)fileName;
        return false;
    }
};
