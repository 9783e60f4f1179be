#pragma once
#include "core/net/NetExchanges.h"

#include <QTreeWidget>
#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class BoardHost;
class DeviceNetworkDialog;

// A device list whose captions can be edited in place, when edit allows it.
class DeviceList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DeviceList(QWidget* parent = nullptr);
    std::function<bool()> mayEdit;
    QString macOf(QTreeWidgetItem* item) const;
    // True only while the operator's in-place edit of a caption is being stored: a caption set
    // in code is never taken for a rename.
    bool committingEdit() const { return m_committing; }

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;

private:
    bool m_committing = false;
};

// The network side panel of the main window: the "Red" list, the four category pages, the
// device popup menu, and the IP and WLAN assignments.
class DevicePanel : public QWidget {
    Q_OBJECT
public:
    DevicePanel(BoardHost* host, QWidget* parent);

    // Runs a search and refills the lists; done runs when it is over.
    void actFindLeds(std::function<void()> done = {});
    void FillLists();
    DeviceList* ActiveList() const;
    int ActivePage() const { return m_active; }
    void SetActivePage(int page);
    bool PageVisible(int page) const;

    void pmEquiposPopup(); // enables the menu by the selection
    void VerIP();
    void VerMAC();
    void VerNombre();
    void actAsignaEquipo();
    void Rename(QTreeWidgetItem* item, const QString& text);
    void actAsignaIP();
    void actAsignaWLAN();
    void Oculta();
    void Muestra();

    // Shows an information box; tests answer instead.
    // Shows the settings dialog; tests fill it instead. Returns whether it was accepted.
    std::function<bool(DeviceNetworkDialog&)> ShowDialog;
    // The progress-bar waits after an assignment (steps of stepMs, then tailMs).
    int StepMs = 500;

    DeviceList* lvEquipos;
    DeviceList* lists[4]; // lvEquiposRel, lvEquiposTi, lvEquiposAlfa, lvEquiposCont
    QMenu* pmEquipos;
    QAction *actVerIP, *actVerMAC, *actVerNombre, *actAsignaEquipoAction, *actAsignaIPAction,
        *actAsignaWLANAction;

signals:
    void searchDone();
    void assignmentDone();

private:
    QWidget* Panel1;
    QGroupBox* gbRed;
    QLabel* pnlOculta;
    QLabel* pnlMuestra;
    QGroupBox* gbEquipos;
    QPushButton* pageButtons[4];
    NetworkDevice* selectedDevice() const;
    void runBar(int tailMs, std::function<void()> then);
    bool writeActiveBoard();
    // One settings dialog at a time: an assignment whose dialog is due while another is open
    // (its read ended meanwhile) waits for that one to close. Each assignment has a dialog and
    // working values of its own.
    void whenNoDialog(std::function<void()> show);
    bool runDialog(DeviceNetworkDialog& d);
    bool m_dialogOpen = false;
    QList<std::function<void()>> m_waitingDialogs;
    int m_searches = 0; // searches asked for and not yet ended

    BoardHost* m_host;
    int m_active = 0;
    bool m_pageChosen = false; // the operator opened a page: a search keeps it while it has devices
    bool m_pageVisible[4] = {true, true, true, true};
    bool m_modoWlan = false;
};
