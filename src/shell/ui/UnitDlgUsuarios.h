#pragma once
// TDlgUsuarios, the user list ("Usuarios y Passwords": add, edit, delete),
// and TDlgConsultas, the consulting-room editor (rooms 1 to the number of
// rooms; renaming a room creates its record 20000000 + n when missing).

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class QTableWidget;
class ShellContext;
class TDlgEditUsuario;

class TDlgUsuarios : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgUsuarios(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgUsuarios() override;

    // Columns "Nombre" and "Privilegios"; the id is kept in the first cell's data.
    QTableWidget* Dbg = nullptr;
    PaintedImageButton* BtnAnyadir = nullptr;
    PaintedImageButton* BtnEditar = nullptr;
    PaintedImageButton* BtnEliminar = nullptr;

    void Cargar();
    void BtnEditarClick(PaintedImageButton* sender);
    QString IdActual() const;

    // The user editor of the run, created on first use.
    TDlgEditUsuario& Editor();
    // Shows the editor modally; tests answer it instead.
    std::function<bool(TDlgEditUsuario&)> MostrarEditor;

private:
    ShellContext& m_context;
    std::unique_ptr<TDlgEditUsuario> m_editor;
};

class TDlgConsultas : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgConsultas(ShellContext& context, QWidget* parent = nullptr);

    QTableWidget* Dbg = nullptr;
    PaintedImageButton* BtnEditar = nullptr;

    void Cargar();
    void BtnEditarClick();
    // The text dialog; tests answer it instead (false = cancelled).
    std::function<bool(const QString& title, const QString& question, QString& text)> PedirTexto;

private:
    ShellContext& m_context;
};
