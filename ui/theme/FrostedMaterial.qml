pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Brotela

// The ultra-thin translucent material: a blurred copy of what lies behind it under a thin white
// tint, cut to a rounded rectangle; the blur reaches about 16 points. What lies behind is found
// by itself: every item painted before this one that shares its place (earlier siblings of it
// and of its ancestors, the fill of ancestor rectangles, the window's colour), down to the first
// opaque one that covers it.
// backdrop, when set, names the one item to blur instead.
Item {
    id: material

    property Item backdrop: null
    property real radius: 0
    property color tint: Qt.rgba(1, 1, 1, 0.28)
    // While held, the blur keeps what lay behind when the hold began: nothing behind is copied
    // or blurred again, which spares every frame of a moving page these passes. Let go, the
    // next frame finds, copies and blurs what lies behind then.
    property bool held: false

    // The part of the backdrop under this item, in the backdrop's coordinates.
    property rect backdropRect: Qt.rect(0, 0, 0, 0)
    // What lies behind, back to front: {item} to copy or {color} to fill.
    property var behind: []

    function paintOrder(children) {
        const indexed = []
        for (let i = 0; i < children.length; ++i)
            indexed.push({ item: children[i], index: i })
        indexed.sort((a, b) => a.item.z !== b.item.z ? a.item.z - b.item.z : a.index - b.index)
        return indexed.map(entry => entry.item)
    }

    function isRectangle(item) { return item.color !== undefined && item.border !== undefined && item.radius !== undefined }

    function covers(item) {
        if (!isRectangle(item) || item.color.a < 1 || item.opacity < 1 || item.radius > 0)
            return false
        const r = material.mapToItem(item, 0, 0, width, height)
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= item.width && r.y + r.height <= item.height
    }

    function findBehind() {
        if (backdrop)
            return [{ item: backdrop }]
        const levels = []
        let child = material
        let node = material.parent
        let hidden = false
        while (node && !hidden) {
            const level = []
            const siblings = paintOrder(node.children)
            for (const sibling of siblings) {
                if (sibling === child)
                    break
                if (!sibling.visible || sibling.opacity <= 0 || sibling.width <= 0 || sibling.height <= 0)
                    continue
                if (covers(sibling))
                    level.length = 0
                level.push({ item: sibling })
                hidden = hidden || covers(sibling)
            }
            if (!hidden && isRectangle(node) && node.color.a > 0) {
                level.unshift({ color: node.color })
                hidden = node.color.a >= 1
            }
            levels.push(level)
            child = node
            node = node.parent
        }
        if (!hidden && material.Window.window)
            levels.push([{ color: material.Window.window.color }])
        const all = []
        for (let i = levels.length - 1; i >= 0; --i)
            for (const entry of levels[i])
                all.push(entry)
        return all
    }

    function sameBehind(a, b) {
        if (a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i) {
            if (a[i].item !== b[i].item || (a[i].color !== undefined) !== (b[i].color !== undefined)
                    || (a[i].color !== undefined && !Qt.colorEqual(a[i].color, b[i].color)))
                return false
        }
        return true
    }

    // What lies behind is found again only once something it depends on may have changed: the
    // tree along the ancestors (children, parents, order, visibility, size, fill) raises stale
    // through the signals watched below. Whether an opaque rectangle covers this item also
    // depends on where both are, which any ancestor (a scrolling list, a sliding sheet) may move
    // without a signal reaching here, so those few answers are checked again before every frame.
    property bool stale: true
    property var watched: []
    property var coverChecks: []

    function invalidate() {
        stale = true
        if (material.Window.window)
            material.Window.window.update()
    }

    function watch(list, item, signalNames) {
        for (const name of signalNames) {
            item[name].connect(material.invalidate)
            list.push({ item: item, name: name })
        }
    }

    function unwatch() {
        // An item destroyed since has taken its connections with it.
        for (const entry of watched) {
            const signal = entry.item ? entry.item[entry.name] : undefined
            if (signal)
                signal.disconnect(material.invalidate)
        }
        watched = []
    }

    // Watches what findBehind() reads: every ancestor's children and fill, every child's
    // visibility, size, order and fill, the window's colour; notes the rectangles that could
    // cover this item and whether each does now.
    function watchBehind() {
        unwatch()
        const list = []
        const checks = []
        watch(list, material, ["parentChanged"])
        for (let node = material.parent; node; node = node.parent) {
            watch(list, node, isRectangle(node) ? ["parentChanged", "childrenChanged", "colorChanged"]
                                          : ["parentChanged", "childrenChanged"])
            const children = node.children
            for (let i = 0; i < children.length; ++i) {
                const sibling = children[i]
                if (sibling === material)
                    continue
                if (isRectangle(sibling)) {
                    watch(list, sibling, ["visibleChanged", "opacityChanged", "zChanged", "widthChanged",
                                          "heightChanged", "colorChanged", "radiusChanged"])
                    checks.push({ item: sibling, covered: covers(sibling) })
                } else {
                    watch(list, sibling, ["visibleChanged", "opacityChanged", "zChanged", "widthChanged",
                                          "heightChanged"])
                }
            }
        }
        if (material.Window.window)
            watch(list, material.Window.window, ["colorChanged"])
        watched = list
        coverChecks = checks
    }

    function coversMoved() {
        for (const check of coverChecks) {
            if (!check.item || covers(check.item) !== check.covered)
                return true
        }
        return false
    }

    // Before every frame the window draws: the copies re-placed, since any ancestor may have
    // moved; a frame that changes them asks for one more, and a still window asks none.
    function track() {
        if (held || width <= 0 || height <= 0)
            return
        if (!backdrop && !stale && coversMoved())
            stale = true
        if (stale) {
            stale = false
            const found = findBehind()
            if (!backdrop)
                watchBehind()
            if (!sameBehind(found, behind))
                behind = found
        }
        for (let i = 0; i < copies.count; ++i) {
            const copy = copies.itemAt(i)
            if (copy)
                copy.place()
        }
        if (backdrop) {
            const rect = material.mapToItem(backdrop, 0, 0, width, height)
            if (rect.x !== backdropRect.x || rect.y !== backdropRect.y
                    || rect.width !== backdropRect.width || rect.height !== backdropRect.height)
                backdropRect = rect
        }
    }

    Connections {
        target: material.Window.window
        enabled: material.visible
        function onAfterAnimating() { material.track() }
    }

    // Sizes and the backdrop settle while the screen is built; the first frame finds what lies
    // behind once they have.
    onBackdropChanged: { unwatch(); invalidate() }
    onWidthChanged: invalidate()
    onHeightChanged: invalidate()
    onVisibleChanged: invalidate()
    onHeldChanged: if (!held) invalidate()
    Component.onDestruction: unwatch()

    // The copies of what lies behind, stacked as they are painted.
    Item {
        id: behindStack
        anchors.fill: parent
        visible: false

        Repeater {
            id: copies
            model: material.behind
            delegate: Item {
                id: copy
                required property var modelData
                readonly property Item source: modelData.item !== undefined ? modelData.item : null
                width: behindStack.width
                height: behindStack.height

                function place() {
                    if (!source)
                        return
                    const rect = material.mapToItem(source, 0, 0, material.width, material.height)
                    const old = image.sourceRect
                    if (rect.x !== old.x || rect.y !== old.y || rect.width !== old.width || rect.height !== old.height)
                        image.sourceRect = rect
                    image.opacity = source.opacity
                }

                Rectangle {
                    anchors.fill: parent
                    visible: copy.source === null
                    color: copy.modelData.color !== undefined ? copy.modelData.color : "transparent"
                }
                ShaderEffectSource {
                    id: image
                    objectName: "behindCopy"
                    anchors.fill: parent
                    visible: copy.source !== null
                    sourceItem: copy.source
                    live: !material.held
                    recursive: false
                    smooth: true
                }
                Component.onCompleted: place()
            }
        }
    }

    // The blur: what lies behind halved in size again and again, then drawn enlarged. Each
    // halving averages two by two texels through the texture's linear filter, so the last level
    // holds box averages of what lies behind; the enlargement blends between them. No effect
    // pass, no shader of its own, and no mipmaps (which the software renderer makes slowly).
    component Halved: ShaderEffectSource {
        required property int level
        anchors.fill: parent
        visible: false
        live: !material.held
        smooth: true
        // Qt.size() is the only way to write a size here; the texture takes it as a whole size,
        // which qmllint in this Qt cannot see.
        textureSize: Qt.size(Math.max(1, Math.ceil(material.width / (1 << level))), // qmllint disable type
                             Math.max(1, Math.ceil(material.height / (1 << level))))
    }
    Halved { id: half; level: 1; sourceItem: behindStack }
    Halved { id: quarter; level: 2; sourceItem: half }
    Halved { id: eighth; level: 3; sourceItem: quarter }
    Halved { id: reduced; level: 4; sourceItem: eighth }

    RoundedTexture {
        objectName: "frosted"
        anchors.fill: parent
        source: reduced
        radius: material.radius
    }

    Rectangle {
        anchors.fill: parent
        radius: material.radius
        color: material.tint
    }
}
