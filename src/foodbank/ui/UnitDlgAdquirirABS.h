#pragma once
// TDlgAdquirirABS: "Importar...", the element import beside the bank editor.
// The user picks a source bank, a kind of element and the elements, reviews
// the suggested actions of every analysed element, chooses among them and
// processes the list into the editor's bank. Three painted frames: the header
// (source, kind, selection), the element list with its suggestions, and the
// filter bar.

#include "foodbank/ElementImport.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class QMenu;
class ShellContext;
class SharedChoiceMenus;
class TFramePaint32;
class TVM_Q11;

namespace BankEditor {
class Motor;
}

class TDlgAdquirirABS : public TPatronDlg2
{
    Q_OBJECT
public:
    TDlgAdquirirABS(ShellContext& context, BankEditor::Motor& editor, QWidget* parent = nullptr);
    ~TDlgAdquirirABS() override;

    // Run after a processing run has written to the editor's bank: the
    // editor refreshes its tables and slides back.
    std::function<void()> alTerminarProceso;
    // The editor's bank file (disabled in the source menu).
    std::function<QString()> bancoDelEditor;
    // During processing: a row is being written (true) or done (false), and
    // the editor's table a copy pass writes to.
    std::function<void(bool editando)> alEditarDesdeAqui;
    std::function<void(AdquirirABS::tTipoElemento tipo)> alCambiarTabla;
#ifdef Q11_DEVELOPER_TOOLS
    // "Debug": the database browser on the source bank module.
    void BtnDebugClick();
#endif

    TFramePaint32* FptTop = nullptr;
    TFramePaint32* Fpt = nullptr;
    TFramePaint32* FptBot = nullptr;
    PaintedImageButton* BtnDebug = nullptr;
    QMenu* Pum = nullptr;

    int AccionesVisibles = 1;
    int LastElemento = -1;
    int LastSugerencia = -1;
    QString SeleccionadosNombres;

    // The source bank and the analysis (none before a source is chosen).
    TVM_Q11& LocalVmAdq() { return *m_vmAdq; }
    AdquirirABS::Analisis* analisis() { return m_analisis.get(); }

    // Opens the bank file as the source (header zone 1's choice).
    void AbrirOrigen(const QString& path);
    // Header zone 2's choice: 1-based index in the kind menu.
    void ElegirTipo(int entrada);
    // Sets the selection of source ids of the chosen kind and analyses it.
    void Seleccionar(const QList<int>& ids);
    void SetFiltro(int filtro);
    // Left click on a list zone, right click then "Marcar Todas...".
    void ClickLista(int zona, bool derecho);
    void MnuMarcarTodasClick();
    void RefrescarPaneles();
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    // The process and close buttons' captions, translated and sized to their
    // text when the interface language changed.
    void TraducirSiCambioIdioma() override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;

private:
    void paintTop();
    void paintLista();
    void paintBot();
    void clickTop(int zona);
    void ejecuta(const std::function<void()>& accion);
    void nombresSeleccionados();
    QString listaTipos() const;

    ShellContext& m_context;
    BankEditor::Motor& m_editor;
    SharedChoiceMenus* m_choices = nullptr;
    std::unique_ptr<TVM_Q11> m_vmAdq;
    std::unique_ptr<AdquirirABS::Analisis> m_analisis;
    QString m_origen;
};
