#pragma once
// The session object: who is working (the logged-in user's name, id and
// privilege letters, from which the consulting room follows) and the
// installation's practice details that the windows read from it.
//
// One instance, `SES`, is created by the shell at start-up. The login fills
// the user fields once per run on the user-interface thread before the
// workers run; afterwards every thread may read it.

#include <QString>

// Practice details and data-sharing switches of the installation, fixed for
// the run. The settings store provides them at start-up.
struct TSESInstalacion
{
    QString Centro;           // the practice's name
    QString Doctor;           // the practitioner's name
    QString Numero;           // the cloud account number; names the access-log file
    QString Cliente;          // the customer number with the maker
    int NumConsultas = 1;     // consulting rooms of the practice, 1 to 99
    bool ConServidorLocal = false;  // works through a server copy on the practice's network
    bool SincroEnVivo = false;      // live synchronisation is available
};

class TSES
{
public:
    // The creation event: seeds the generator of new record ids, empties the
    // user and takes the installation settings.
    explicit TSES(const TSESInstalacion& instalacion = {});

    // The user fields, set by the login.
    QString NombreUsuario;
    int IdUsuario = 0;
    QString Privilegios;

    // The administrator key's identity: name "MasterKey", id 0, "AGEPD".
    void EntrarComoMasterKey();
    // Fills the user fields from a user record text (kind 11) and its id.
    void EntrarComoUsuario(const QString& nombre, int id, const QString& privilegios);

    // True exactly when every letter of `s` is among the privileges, ignoring
    // case; false for an empty `s` or before the login.
    bool TienePrivilegios(const QString& s) const;
    // The consulting room as two digits ("07"), empty when the privileges name none.
    QString GetConsultaStrDelUsuario() const;
    // The consulting room as a number, 0 when none.
    int GetConsultaInt() const;
    // The number of consulting rooms, 1 to 99.
    int GetNumConsultas() const;

    const QString& Centro() const { return m_instalacion.Centro; }
    const QString& Doctor() const { return m_instalacion.Doctor; }
    const QString& Numero() const { return m_instalacion.Numero; }
    const QString& Cliente() const { return m_instalacion.Cliente; }
    bool ConServidorLocal() const { return m_instalacion.ConServidorLocal; }
    bool SincroEnVivo() const { return m_instalacion.SincroEnVivo; }
    // The server copy's host while this program's connection to it is open;
    // empty otherwise (the caption names it).
    const QString& ServidorLocalConectado() const { return m_servidorLocalConectado; }
    void SetServidorLocalConectado(const QString& host) { m_servidorLocalConectado = host; }

    // The run's activity id, "SES_" and 8 capital letters, made on first use
    // and shared by every activity record of the run.
    QString SesionActividad();

private:
    TSESInstalacion m_instalacion;
    QString m_sesionActividad;
    QString m_servidorLocalConectado;
};

// The global session object; null until the shell creates it.
extern TSES* SES;
