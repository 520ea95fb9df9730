// The .xls reader of the programs: reads the first worksheet of the workbook named on the command line and writes
// the result to standard output for ReadXls, which runs it so that a fault of FreeXL on a crafted file ends here.
#include "files/XlsReader.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: halvorn-xls-reader FILE.xls\n", stderr);
        return 2;
    }
    const QByteArray result = EncodeXlsResult(ReadXlsInThisProcess(QFile::decodeName(argv[1])));
    if (std::fwrite(result.constData(), 1, static_cast<size_t>(result.size()), stdout) !=
            static_cast<size_t>(result.size()) ||
        std::fflush(stdout) != 0)
        return 1;
    return 0;
}
