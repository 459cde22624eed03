#pragma once
// What windows and modules see of the program's services: the data root, the
// application INI file, the settings, the dictionary, the session, the data
// module with its access log and facade, and the hooks through which the shell calls modules
// built on top of it. The program's composition root (app/ProgramContext)
// owns every one of them; a window takes this context, or the one service it
// needs, in its constructor, and a module registers its implementations here
// through its ModuleSetup.h.

#include <QString>

#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class AccessLog;
class RecordFacade;
class TData_Q11;
class TModDic;
class TSES;
class TSettingsStore;
struct ModuleHooks;
namespace ini {
class IniFile;
}

class ShellContext
{
public:
    ShellContext(const ShellContext&) = delete;
    ShellContext& operator=(const ShellContext&) = delete;

    const QString& dataRoot() const { return m_dataRoot; }
    ini::IniFile& appIni() const { return *m_appIni; }
    TModDic& dictionary() const { return *m_dictionary; }
    TSES& session() const { return *m_session; }
    TData_Q11& data() const { return *m_data; }
    AccessLog& accessLog() const { return *m_accessLog; }
    RecordFacade& facade() const { return *m_facade; }
    ModuleHooks& moduleHooks() const { return *m_moduleHooks; }
    // The settings of the run (the settings dialog's model).
    TSettingsStore& settings() const { return *m_settings; }

    // Keeps an object a module registers (a hook's implementation) for as
    // long as the context lives, and gives it back.
    template <class T>
    T& keep(std::unique_ptr<T> object)
    {
        T& kept = *object;
        m_kept.push_back(std::shared_ptr<void>(std::move(object)));
        return kept;
    }

    // The table of hooks a module declares for the modules above it (the
    // patient windows' links to the file page, for one): made empty on first
    // use and kept with the context, so that the module that reads it and the
    // later module that fills it in reach the same table, whichever comes first.
    template <class T>
    T& moduleTable()
    {
        std::shared_ptr<void>& table = m_tables[std::type_index(typeid(T))];
        if (!table)
            table = std::make_shared<T>();
        return *static_cast<T*>(table.get());
    }

protected:
    ShellContext() = default;
    ~ShellContext() = default;
    void dropKept()
    {
        m_tables.clear();
        m_kept.clear();
    }

    QString m_dataRoot;
    ini::IniFile* m_appIni = nullptr;
    TModDic* m_dictionary = nullptr;
    TSES* m_session = nullptr;
    TData_Q11* m_data = nullptr;
    AccessLog* m_accessLog = nullptr;
    RecordFacade* m_facade = nullptr;
    ModuleHooks* m_moduleHooks = nullptr;
    TSettingsStore* m_settings = nullptr;

private:
    std::vector<std::shared_ptr<void>> m_kept;
    std::map<std::type_index, std::shared_ptr<void>> m_tables;
};
