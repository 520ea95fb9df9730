#pragma once

#include <QString>

struct AppState;

// The administrators' update of the material database: downloads "HalvMatl.zip" into the data
// folder with the Updating window after its signed manifest (version, size, SHA-256), checks it
// against the manifest, unpacks it beside the material
// database and puts the new file in place only after it opens and reads the published version.
class MaterialUpdate {
public:
    MaterialUpdate(AppState& app, QString location);

    // True when the material database now reads the published version; installed is the
    // version the present file reads.
    bool run(qint64 published, qint64 installed);

private:
    bool downloadAndInstall(qint64 published, qint64 installed);

    AppState& m_app;
    QString m_location;
};
