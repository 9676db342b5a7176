// The web font test page of Quillmoor: shows the preview lines in the test font and lets the reader
// change the size, the direction, the OpenType features, the design axes and the named instance. The
// page itself defines `testFont` with what it knows about the font.
(function () {
    "use strict";

    var font = window.testFont || {};
    var previews = [];
    var featureBoxes = [];
    var axisSliders = [];

    function byId(id) {
        return document.getElementById(id);
    }

    function testElements() {
        return previews.concat([byId("customtext")]);
    }

    function applyStyle(name, value) {
        testElements().forEach(function (element) {
            element.style[name] = value;
        });
    }

    function quotedTag(tag) {
        return "\"" + tag + "\"";
    }

    function applyFeatures() {
        var settings = featureBoxes.map(function (box) {
            return quotedTag(box.value) + (box.checked ? " 1" : " 0");
        });
        applyStyle("fontFeatureSettings", settings.length ? settings.join(", ") : "normal");
    }

    function applyAxes() {
        var settings = axisSliders.map(function (slider) {
            return quotedTag(slider.dataset.tag) + " " + slider.value;
        });
        applyStyle("fontVariationSettings", settings.length ? settings.join(", ") : "normal");
    }

    function setDirection(dir) {
        testElements().forEach(function (element) {
            element.dir = dir;
        });
        document.querySelectorAll("input[name=direction]").forEach(function (radio) {
            radio.checked = radio.value === dir;
        });
    }

    function buildPreview() {
        var section = byId("preview");
        (font.previewText || []).forEach(function (line) {
            var paragraph = document.createElement("p");
            paragraph.textContent = line;
            section.appendChild(paragraph);
            previews.push(paragraph);
        });
        byId("customtext").value = (font.previewText || []).length ? font.previewText[0] : "";
    }

    function buildSize() {
        var slider = byId("fontsize");
        var shown = byId("fontsizevalue");
        slider.addEventListener("input", function () {
            shown.textContent = slider.value + " px";
            applyStyle("fontSize", slider.value + "px");
        });
    }

    function buildDirection() {
        document.querySelectorAll("input[name=direction]").forEach(function (radio) {
            radio.addEventListener("change", function () {
                setDirection(radio.value);
            });
        });
        setDirection(font.initialDir === "RTL" ? "rtl" : "ltr");
    }

    function buildFeatures() {
        var features = font.features || [];
        var box = byId("features");
        features.forEach(function (feature) {
            var label = document.createElement("label");
            var check = document.createElement("input");
            check.type = "checkbox";
            check.value = feature[0];
            check.checked = feature[2] === true;
            check.addEventListener("change", applyFeatures);
            var tag = document.createElement("span");
            tag.className = "tag";
            tag.textContent = feature[0];
            label.appendChild(check);
            label.appendChild(tag);
            label.appendChild(document.createTextNode(" " + feature[1]));
            box.appendChild(label);
            featureBoxes.push(check);
        });
        byId("featuregroup").hidden = features.length === 0;
    }

    function buildAxes() {
        var axes = font.axes || {};
        var box = byId("axes");
        Object.keys(axes).forEach(function (tag) {
            var axis = axes[tag];
            var row = document.createElement("label");
            row.className = "axis";
            var name = document.createElement("span");
            name.textContent = axis.name + " (" + tag + ")";
            var slider = document.createElement("input");
            slider.type = "range";
            slider.min = axis.min;
            slider.max = axis.max;
            slider.step = "any";
            slider.value = axis.value;
            slider.dataset.tag = tag;
            var shown = document.createElement("output");
            shown.textContent = slider.value;
            slider.addEventListener("input", function () {
                shown.textContent = slider.value;
                byId("instances").value = "";
                applyAxes();
            });
            row.appendChild(name);
            row.appendChild(slider);
            row.appendChild(shown);
            box.appendChild(row);
            axisSliders.push(slider);
        });
        byId("axesgroup").hidden = axisSliders.length === 0;
    }

    function selectInstance(name) {
        var location = (font.instances || {})[name];
        if (!location) {
            return;
        }
        axisSliders.forEach(function (slider) {
            var value = location[slider.dataset.tag];
            if (value !== undefined) {
                slider.value = value;
                slider.nextSibling.textContent = slider.value;
            }
        });
        applyAxes();
    }

    function buildInstances() {
        var instances = font.instances || {};
        var select = byId("instances");
        var names = Object.keys(instances);
        var none = document.createElement("option");
        none.value = "";
        none.textContent = "(axes as set)";
        select.appendChild(none);
        names.forEach(function (name) {
            var option = document.createElement("option");
            option.value = name;
            option.textContent = name;
            select.appendChild(option);
        });
        select.addEventListener("change", function () {
            selectInstance(select.value);
        });
        byId("instancegroup").hidden = names.length === 0 || axisSliders.length === 0;
    }

    // Loads every face of the page and writes how each one fared into the list of font files.
    function reportFontFiles() {
        var list = byId("fontstatus");
        var faces = [];
        if (document.fonts) {
            document.fonts.forEach(function (face) {
                faces.push(face);
            });
        }
        var settled = faces.map(function (face) {
            return face.load().then(
                function () {},
                function () {}
            );
        });
        Promise.all(settled).then(function () {
            faces.forEach(function (face) {
                var item = document.createElement("li");
                item.className = face.status;
                item.dataset.status = face.status;
                item.textContent = face.family.replace(/^"|"$/g, "") + ": " + face.status;
                list.appendChild(item);
            });
            list.dataset.done = "true";
        });
    }

    function start() {
        byId("colorwarning").hidden = !font.colorFont;
        buildPreview();
        buildSize();
        buildFeatures();
        buildAxes();
        buildInstances();
        buildDirection();
        applyFeatures();
        applyAxes();
        reportFontFiles();
    }

    if (document.readyState === "loading") {
        document.addEventListener("DOMContentLoaded", start);
    } else {
        start();
    }
})();
