pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Brotela

// What the photo picker sheet holds: under the bar ("Cancelar", "Fotos", "Otra carpeta"), the
// folder's photos as a grid of square thumbnails, newest first; "Otra carpeta" slides in the list
// of places (subfolders, the folder above, the pictures folder, home, memory cards and disks).
// Thumbnails are decoded on the image loader's thread at the size they are shown, so a folder of
// a thousand photos opens and scrolls without a stall.
NavigationStack {
    id: navigation
    objectName: "photoPickerStack"
    background: "white"

    required property PhotoPickerViewModel picker
    // The window's bottom safe area: the last row scrolls clear of it.
    property real bottomInset: SafeArea.bottom

    initialItem: Item {
        id: photosPage
        objectName: "photoPickerPhotos"
        property string title: "Fotos"
        property bool largeTitle: false
        property Component toolbarLeading: Component {
            ToolbarButton {
                objectName: "photoPickerCancel"
                text: "Cancelar"
                onClicked: navigation.picker.cancel()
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
            text: "En " + navigation.picker.folderName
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
            bottomMargin: navigation.bottomInset
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: navigation.picker.photos
            ScrollBar.vertical: ScrollBar { }

            delegate: Pressable {
                id: cell
                required property url url
                required property string name
                required property string accessibleName
                width: (GridView.view as GridView).cellWidth
                height: (GridView.view as GridView).cellHeight
                pressedOpacity: 0.6
                Accessible.name: accessibleName
                Accessible.description: name
                onClicked: navigation.picker.pick(cell.url)

                // Grey until the thumbnail arrives, and for a file that does not decode.
                contentItem: Rectangle {
                    color: Theme.groupedBackground

                    Image {
                        objectName: "photoThumbnail"
                        anchors { fill: parent; margins: 1 }
                        source: cell.url
                        // Decoded on the image loader's thread at the tile's pixel size (JPEG
                        // scales while it decodes), never whole.
                        asynchronous: true
                        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
                        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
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
            text: navigation.picker.loading && navigation.picker.photos.count === 0
                  ? "Buscando fotos…" : navigation.picker.emptyText
            font: TextStyle.font("body")
            color: Theme.secondaryText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // An item rather than a component: the stack shows it and, popped, hands it back here.
    Item {
        id: placesPage
        objectName: "photoPickerPlaces"
        visible: false
        property string title: "Carpetas"

        ListView {
            id: places
            objectName: "placeList"
            anchors.fill: parent
            clip: true
            bottomMargin: navigation.bottomInset
            boundsBehavior: Flickable.StopAtBounds
            model: navigation.picker.places
            ScrollBar.vertical: ScrollBar { }
            // A delegate reaches only its view: the choice is handled here, in this file's scope.
            signal chosen(url folder)
            onChosen: (folder) => {
                navigation.picker.folder = folder
                navigation.pop()
            }

            delegate: Pressable {
                id: place
                required property var modelData
                objectName: "place_" + modelData.kind + "_" + modelData.title
                width: ListView.view.width
                height: 60
                pressedOpacity: 0.6
                Accessible.name: modelData.accessibleName
                onClicked: place.ListView.view.chosen(modelData.url)

                contentItem: Item {
                    Icon {
                        x: 18
                        width: 24
                        anchors.verticalCenter: parent.verticalCenter
                        name: ({ parent: "arrow.up", pictures: "photo.on.rectangle", home: "house.fill",
                                 volume: "sdcard.fill" })[place.modelData.kind] || "folder.fill"
                        size: 24
                        color: Theme.forest
                    }
                    Column {
                        x: 56
                        width: parent.width - x - 44
                        anchors.verticalCenter: parent.verticalCenter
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
