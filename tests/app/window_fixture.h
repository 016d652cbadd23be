// A main window over the in-process fake library, with every console line
// captured and a watchdog that fails a test whose modal dialog nobody answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QStringList>
#include <gtest/gtest.h>

#include "fake_client_api.h"
#include "main.h"
#include "modal_watchdog.h"
#include "test_application.h"
#include "tree_texts.h"

class QTreeWidgetItem;

// A device with the given raw-byte name and named interfaces of one type.
fake_api::Device fake_device(const std::string &name, const std::vector<std::string> &interfaces,
                             Ttw_interface_type type = TW_INTERFACE_T1);

class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;
    void SetUp() override;
    void TearDown() override;

    // Creates the window (the fixture creates one with no arguments).
    void createForm(const QStringList &arguments = {});
    // Selects exactly this node, as a plain click would, and returns it.
    QTreeWidgetItem *select(int device, int interface_ = -1);
    void refresh() { form->RefreshActionExecute(); }
    void clearRecords();

    std::unique_ptr<TTMainForm> form;
    std::vector<QString> lines;  // console lines since the window was created

private:
    std::unique_ptr<ModalWatchdog> watchdog_;
};
