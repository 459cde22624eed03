#pragma once
// Loading the diet window and opening a diet in it (`CargarFrmMainTRV`,
// `AbrirVelmora`), and the choice of the food bank in use
// (`ObtenerBancoActual_o_Preguntar`).

#include <QString>

#include <functional>

class ClientRedrawLock;
class DietWindowHook;
class PatientFilePageHook;
class RecordFacade;

// What the opener needs of the main window and the program.
struct DietOpenerContext
{
    QString dataRoot;                  // with a trailing "/"
    RecordFacade* facade = nullptr;    // the current patient's records and PostReg
    DietWindowHook* dietWindow = nullptr;
    PatientFilePageHook* filePage = nullptr; // none while the page does not exist
    ClientRedrawLock* redrawLock = nullptr;
    // The file exists in the data folders and is in the file cache (the
    // synchronisation's `Remote_FileExists` and `Remote_ColocaEnCacheBytes`);
    // by default a local file that exists.
    std::function<bool(const QString& path)> fetchFile;
    std::function<QString(const QString&)> tra;
    // The "not found" box: title and text.
    std::function<void(const QString& title, const QString& text)> showMessage;
    // After the diet is shown: focus the main window and refresh the menu bar.
    std::function<void()> afterOpen;
};

class DietOpener
{
public:
    explicit DietOpener(DietOpenerContext context) : m_c(std::move(context)) {}

    // Creates the diet window when missing. Raises when no diet window is registered.
    void CargarFrmMainTRV();
    // Opens the diet `fn` (relative to the data root, or empty for a new
    // diet); an older ".VM8D" diet is converted once to ".VM11D". `Crear` is not used.
    void AbrirVelmora(QString fn, bool Crear, bool BorrarFechaCierre);

    // The converted name of an older diet: ".VM11D", under the data root.
    QString ConvertedName(const QString& fn) const;

private:
    void convertOldDiet(const QString& fn, const QString& newName);
    bool fetch(const QString& path) const;
    // The full path of a file given relative to the data root (or already
    // under it); raises for a name that leads out of it.
    QString underDataRoot(const QString& fn) const;
    QString tra(const QString& s) const;

    DietOpenerContext m_c;
};

// The food bank to use: the remembered bank (INI "Last"/"VM11B", default
// "Estandar2022.VM11B") when its file exists and is not empty; else the
// standard bank "Estandar2022.VM11B", which is returned even when missing;
// when the standard bank exists the user chooses one with `chooser`. A
// chosen file that does not exist raises "E9304UFMABS: Invalid BDA file."
// and leaves the program running.
QString ObtenerBancoActual_o_Preguntar(const QString& dataRoot, const QString& rememberedBank,
                                       const std::function<QString()>& chooser);
