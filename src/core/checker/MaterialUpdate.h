#pragma once

#include <QString>

struct AppState;

// The administrators' update of the material database: downloads "HalvMatl.zip" into the data
// folder with the Updating window, checks its signature, unpacks it beside the material
// database and puts the new file in place only after it opens and reads the published version.
class MaterialUpdate {
public:
    MaterialUpdate(AppState& app, QString location);

    // True when the material database now reads the published version.
    bool run(qint64 published);

private:
    bool downloadAndInstall(qint64 published);

    AppState& m_app;
    QString m_location;
};
