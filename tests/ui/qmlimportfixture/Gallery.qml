import QtQuick
import QtQuick.Dialogs
import Qt.labs.folderlistmodel

// A screen as the scan screen once was: Qt's file dialog, whose non-native form lists folders
// through Qt.labs.folderlistmodel.
Item {
    FileDialog { }
}
