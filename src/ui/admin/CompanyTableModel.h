#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class CompanyList;

// The company list as the company window's grid shows it: one column per field of the Company
// table, edits written at once through the column rules.
class CompanyTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString caption;
        QString field;
        bool check = false; // shown as a check box
    };

    CompanyTableModel(CompanyList& list, const QString& dataFolder, QObject* parent = nullptr);

    static const QList<Column>& columns();
    static int columnOf(const QString& field);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    qint64 idAt(int row) const;
    int rowOf(qint64 id) const;
    // Reads the list again (it may have new rows or another order).
    void reload();

Q_SIGNALS:
    // A cell was written; the grid goes back to the row by its ID.
    void rowWritten(qint64 id);

private:
    CompanyList& m_list;
    QString m_dataFolder;
};
