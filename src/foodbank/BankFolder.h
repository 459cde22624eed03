#pragma once
// The bank files of the folder "Bancos" as the editor's Bancos page manages
// them: the list (empty files are deletion marks and are not listed), the
// facts of one file read through a read-only connection of its own, and the
// commands that duplicate, rename and delete files. Every file operation goes
// through the data-folder operations and every new or changed file is
// registered for synchronisation, so the practice's other computers follow.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataFolderFilesHook;

namespace BankEditor {

// Row counts of a bank file's tables: -1 when the file has no such table,
// all 0 when the file cannot be read.
struct HechosDeBanco
{
    int NumSit = 0, NumIng = 0, NumFam = 0, NumRec = 0, NumGru = 0, NumPal = 0, NumEqu = 0, NumAle = 0,
        NumFor = 0, NumNut = 0, NumDic = 0;
    QString TxtAdicional; // "key: text|" for each row of `Lineas`
};

HechosDeBanco LeeHechosDeBanco(const QString& path);

// A name typed for a file is refused when the file-name cleaner would change it.
bool NombreDeFicheroValido(const QString& name);
// The refused characters as message 227 lists them.
QString CaracteresNoValidos();

class CarpetaDeBancos
{
public:
    static constexpr const char* Extension = "VM11B";

    // dataRoot: the program's data folder; ops: the data-folder operations
    // (local files when null); registrar: registers a file (path relative to
    // the data root) for synchronisation.
    CarpetaDeBancos(const QString& dataRoot, DataFolderFilesHook* ops, std::function<void(const QString&)> registrar);

    // The listed banks: names without folder and extension, empty files left out.
    QStringList Lista() const;
    QString Ruta(const QString& nombre) const;          // absolute path
    QString RutaRelativa(const QString& nombre) const;  // "Bancos/<name>.VM11B"
    // The name of a bank path (without folder and extension).
    static QString NombreDe(const QString& path);
    bool Existe(const QString& nombre) const;           // empty files count as missing

    // First free "<name> (n)" for a copy.
    QString NombreParaCopia(const QString& nombre) const;
    // First free "<name>_MODn" for a read-only bank saved under a new name.
    QString NombreParaModificado(const QString& nombre) const;
    // The name itself when free, otherwise its first free "<name> (n)" (an
    // import never writes over an existing bank).
    QString NombreLibre(const QString& nombre) const;

    // The file commands; each raises AppError with its message on failure.
    void Duplicar(const QString& origen, const QString& nuevo);
    void Renombrar(const QString& origen, const QString& nuevo);
    // Writes the file empty (the deletion mark) and registers it.
    void Eliminar(const QString& nombre);
    // Registers a bank written by other means (a save) and makes it owner-only.
    void Registrar(const QString& nombre);

private:
    QByteArray leer(const QString& nombre) const;
    void escribir(const QString& nombre, const QByteArray& bytes);

    QString m_dataRoot;
    DataFolderFilesHook* m_ops;
    std::function<void(const QString&)> m_registrar;
};

// The answer to the save question.
enum class RespuestaGuardar { Si = 1, No = 2, Cancelar = 3 };

// What the save step shows: the question, its buttons, and whether it asks at all.
struct PreguntaDeGuardado
{
    bool preguntar = false;
    QString texto;
    QString botones;
};
PreguntaDeGuardado PreguntaGuardar(bool escribible, bool sinPreguntar, const QString& nombreFicheroMayusculas);

} // namespace BankEditor

namespace BankEditor {

class Motor;

// The questions the save step asks.
struct SeamsGuardado
{
    // Title, text, buttons ("Caption=Description|..."): 1 "Sí", 2 "No", anything else cancels.
    std::function<int(const QString& titulo, const QString& texto, const QString& botones)> elegir;
    // The name of the new file, starting from the proposal; nothing when cancelled.
    std::function<std::optional<QString>(const QString& propuesto)> pedirNombre;
};

enum class ResultadoGuardado { NadaQueGuardar, Guardado, GuardadoComoNuevo, NoGuardado, Cancelado };

// `GuardaElBancoTRV`: the save step every command that leaves or closes the
// edited bank runs first. A writable bank is written over its file; a
// read-only one to a new file "<name>_MODn" the user confirms, the original
// untouched. Cancelado means the calling action stops.
ResultadoGuardado GuardaElBancoTRV(Motor& motor, CarpetaDeBancos& carpeta, bool sinPreguntar,
                                   const SeamsGuardado& seams);

} // namespace BankEditor
