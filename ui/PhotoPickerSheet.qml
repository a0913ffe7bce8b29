pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Brotela

// The photo picker: a sheet with the photos of one folder as a grid of square thumbnails, newest
// first; a tap picks one, "Cancelar" closes, "Otra carpeta" lists the folders, memory cards and
// disks to look in instead. Thumbnails are decoded off the GUI thread at the size they are
// shown, so a folder of a thousand photos opens and scrolls without a stall.
Sheet {
    id: pickerSheet

    required property PhotoPickerViewModel picker
    property real bottomInset: SafeArea.bottom

    open: picker.open
    background: "white"
    onDismissed: picker.cancel()

    contentComponent: Component {
        NavigationStack {
            id: navigation
            objectName: "photoPickerStack"
            background: "white"

            initialItem: Item {
                id: photosPage
                objectName: "photoPickerPhotos"
                property string title: "Fotos"
                property bool largeTitle: false
                property Component toolbarLeading: Component {
                    ToolbarButton {
                        objectName: "photoPickerCancel"
                        text: "Cancelar"
                        onClicked: pickerSheet.picker.cancel()
                    }
                }
                property Component toolbarTrailing: Component {
                    ToolbarButton {
                        objectName: "photoPickerFolders"
                        text: "Otra carpeta"
                        onClicked: navigation.push(placesPage)
                    }
                }

                Text {
                    id: folderLine
                    objectName: "photoPickerFolder"
                    anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16; topMargin: 4 }
                    text: "En " + pickerSheet.picker.folderName
                    font: TextStyle.font("footnote")
                    color: Theme.secondaryText
                    elide: Text.ElideMiddle
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                GridView {
                    id: grid
                    objectName: "photoGrid"
                    readonly property int columns: Math.max(3, Math.round(width / 130))
                    anchors { top: folderLine.bottom; topMargin: 8; left: parent.left; right: parent.right; bottom: parent.bottom }
                    clip: true
                    cellWidth: width / columns
                    cellHeight: cellWidth
                    bottomMargin: pickerSheet.bottomInset
                    boundsBehavior: Flickable.StopAtBounds
                    reuseItems: true
                    model: pickerSheet.picker.photos
                    ScrollBar.vertical: ScrollBar { }

                    delegate: Pressable {
                        id: cell
                        required property url url
                        required property string name
                        required property string accessibleName
                        width: grid.cellWidth
                        height: grid.cellHeight
                        pressedOpacity: 0.6
                        Accessible.name: accessibleName
                        Accessible.description: name
                        onClicked: pickerSheet.picker.pick(url)

                        contentItem: Item {
                            // Grey until the thumbnail arrives, and for a file that does not decode.
                            Rectangle {
                                id: tile
                                anchors { fill: parent; margins: 1 }
                                color: Theme.groupedBackground
                            }
                            Image {
                                objectName: "photoThumbnail"
                                anchors.fill: tile
                                source: cell.url
                                // Decoded on the image loader's thread at the tile's pixel size
                                // (JPEG scales while it decodes), never whole.
                                asynchronous: true
                                sourceSize: Qt.size(Math.ceil(tile.width * Screen.devicePixelRatio),
                                                    Math.ceil(tile.height * Screen.devicePixelRatio))
                                fillMode: Image.PreserveAspectCrop
                                autoTransform: true
                                clip: true
                                Accessible.ignored: true
                            }
                        }
                    }
                }

                Text {
                    objectName: "photoPickerEmpty"
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 32 }
                    visible: text !== ""
                    text: pickerSheet.picker.loading && pickerSheet.picker.photos.count === 0
                          ? "Buscando fotos…" : pickerSheet.picker.emptyText
                    font: TextStyle.font("body")
                    color: Theme.secondaryText
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            Component {
                id: placesPage

                Item {
                    objectName: "photoPickerPlaces"
                    property string title: "Carpetas"

                    ListView {
                        id: places
                        objectName: "placeList"
                        anchors.fill: parent
                        clip: true
                        bottomMargin: pickerSheet.bottomInset
                        boundsBehavior: Flickable.StopAtBounds
                        model: pickerSheet.picker.places
                        ScrollBar.vertical: ScrollBar { }

                        delegate: Pressable {
                            id: place
                            required property var modelData
                            objectName: "place_" + modelData.kind + "_" + modelData.title
                            width: places.width
                            height: 60
                            pressedOpacity: 0.6
                            Accessible.name: modelData.accessibleName
                            onClicked: {
                                pickerSheet.picker.folder = modelData.url
                                navigation.pop()
                            }

                            contentItem: Item {
                                Icon {
                                    id: placeIcon
                                    anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                                    name: ({ parent: "arrow.up", pictures: "photo.on.rectangle", home: "house.fill",
                                             volume: "sdcard.fill" })[place.modelData.kind] || "folder.fill"
                                    size: 24
                                    color: Theme.forest
                                }
                                Column {
                                    anchors { left: placeIcon.right; leftMargin: 14; right: chevron.left; rightMargin: 8
                                              verticalCenter: parent.verticalCenter }
                                    spacing: 2
                                    Text {
                                        width: parent.width
                                        text: place.modelData.title
                                        font: TextStyle.font("body")
                                        color: "black"
                                        elide: Text.ElideMiddle
                                    }
                                    Text {
                                        width: parent.width
                                        text: place.modelData.detail
                                        font: TextStyle.font("footnote")
                                        color: Theme.secondaryText
                                        elide: Text.ElideRight
                                    }
                                }
                                Icon {
                                    id: chevron
                                    anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                                    name: "chevron.right"
                                    size: 20
                                    color: Theme.separator
                                }
                                Rectangle {
                                    anchors { left: parent.left; leftMargin: 56; right: parent.right; bottom: parent.bottom }
                                    height: 1
                                    color: Theme.separator
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
