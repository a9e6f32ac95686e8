// A stand-in for the vendor's JavaScript map API, served at /api (the loader
// the map pages name) so that generated pages run in a real browser against
// the simulator. It draws nothing: every object the pages use records what is
// done with it into window.__calls, and the record (with any script error) is
// kept as JSON text in <pre id="__sim_calls">, where a dumped DOM shows it.
// After the page has loaded, the first marker (or else the first point of the
// first point collection) is clicked once, so the page's own event wiring runs
// too. The layer for many points records each collection once, with its count
// of points, never a call per point.

#include "Replies.h"

namespace mapsim {

// Builds nothing at run time: each call returns the whole script as one raw string literal, and
// the JS delimiter lets the script hold any )" sequence without ending the literal early.
std::string mapScriptStandIn()
{
    // flush rewrites the pre after every record and error, so a dump taken at any moment shows
    // everything so far; before a body or root exists it returns, and the next call writes the
    // full record. Point parses its arguments with parseFloat, and checkPoints reports valid false
    // for any entry that is not a Point or has a non-finite coordinate. boundsOf gives [minLng,
    // minLat, maxLng, maxLat], or null for an empty list: points (116, 39) and (117, 40) give
    // [116, 39, 117, 40]. Both openInfoWindow methods record before they fire "open", so listeners
    // added earlier run after the record.
    return R"JS((function () {
  var calls = window.__calls = [];
  var errors = window.__errors = [];
  var markers = [];
  var collections = [];
  function flush() {
    var root = document.body || document.documentElement;
    if (!root) return;
    var el = document.getElementById("__sim_calls");
    if (!el) {
      el = document.createElement("pre");
      el.id = "__sim_calls";
      root.appendChild(el);
    }
    el.textContent = JSON.stringify({ calls: calls, errors: errors });
  }
  function rec(call) { calls.push(call); flush(); }
  window.addEventListener("error", function (e) {
    errors.push(String(e.message) + " @" + e.lineno);
    flush();
  });
  // A dialog would hold a headless browser until it is killed; markup that
  // got into the page and calls one is recorded as an error instead.
  ["alert", "confirm", "prompt"].forEach(function (name) {
    window[name] = function (message) { errors.push(name + ": " + message); flush(); };
  });
  function textOf(html) {
    var d = document.createElement("div");
    d.innerHTML = html;
    return d.textContent;
  }
  function pointOf(p) { return p ? [p.lng, p.lat] : null; }
  function sizeOf(s) { return s ? [s.width, s.height] : null; }
  function Events() { this.listeners = {}; }
  Events.prototype.addEventListener = function (type, fn) {
    (this.listeners[type] = this.listeners[type] || []).push(fn);
  };
  Events.prototype.fire = function (type, point) {
    var list = this.listeners[type] || [];
    for (var i = 0; i < list.length; i++) list[i].call(this, { type: type, target: this, point: point });
  };

  function Size(w, h) { this.width = w; this.height = h; }
  function Point(lng, lat) { this.lng = parseFloat(lng); this.lat = parseFloat(lat); }

  function Map(container) {
    var el = document.getElementById(container);
    rec({ op: "Map", container: container, found: !!el });
  }
  Map.prototype.centerAndZoom = function (p, zoom) { rec({ op: "centerAndZoom", point: pointOf(p), zoom: zoom }); };
  ["enableDragging", "enableScrollWheelZoom", "enableDoubleClickZoom", "enableKeyboard"].forEach(function (name) {
    Map.prototype[name] = function () { rec({ op: name }); };
  });
  Map.prototype.addControl = function (c) { rec({ op: "addControl", control: c.kind, options: c.options }); };
  Map.prototype.addOverlay = function (m) {
    if (m instanceof PointCollection) {
      rec({ op: "addOverlay", collection: m.points.length, color: m.options.color });
      return;
    }
    rec({ op: "addOverlay", point: pointOf(m.point),
          label: m.label ? { text: m.label.text, content: m.label.content } : null });
  };
  function checkPoints(list) {
    for (var i = 0; i < list.length; i++)
      if (!(list[i] instanceof Point) || !isFinite(list[i].lng) || !isFinite(list[i].lat)) return false;
    return true;
  }
  function boundsOf(list) {
    if (!list.length) return null;
    var b = [list[0].lng, list[0].lat, list[0].lng, list[0].lat];
    for (var i = 1; i < list.length; i++) {
      b[0] = Math.min(b[0], list[i].lng); b[1] = Math.min(b[1], list[i].lat);
      b[2] = Math.max(b[2], list[i].lng); b[3] = Math.max(b[3], list[i].lat);
    }
    return b;
  }
  Map.prototype.setViewport = function (list) {
    rec({ op: "setViewport", count: list.length, valid: checkPoints(list), bounds: boundsOf(list) });
  };
  Map.prototype.openInfoWindow = function (iw, p) {
    rec({ op: "openInfoWindow", content: iw.content, text: iw.text, title: iw.options.title || null,
          point: pointOf(p) });
    iw.fire("open");
  };

  function Icon(url, size, opts) {
    opts = opts || {};
    rec({ op: "Icon", url: url, size: sizeOf(size), imageOffset: sizeOf(opts.imageOffset),
          infoWindowOffset: sizeOf(opts.infoWindowOffset), offset: sizeOf(opts.offset) });
  }

  function Marker(p, opts) {
    Events.call(this);
    this.point = p;
    this.label = null;
    markers.push(this);
    rec({ op: "Marker", point: pointOf(p), icon: !!(opts && opts.icon instanceof Icon) });
  }
  Marker.prototype = Object.create(Events.prototype);
  Marker.prototype.setLabel = function (l) { this.label = l; rec({ op: "setLabel", text: l.text }); };
  Marker.prototype.getLabel = function () { return this.label; };
  Marker.prototype.openInfoWindow = function (iw) {
    rec({ op: "openInfoWindow", content: iw.content, text: iw.text });
    iw.fire("open");
  };

  function Label(content, opts) {
    Events.call(this);
    this.content = content;
    this.text = textOf(content);
    rec({ op: "Label", content: content, text: this.text,
          offset: sizeOf(opts && opts.offset) });
  }
  Label.prototype = Object.create(Events.prototype);
  Label.prototype.setStyle = function (s) { rec({ op: "setStyle", style: s }); };
  Label.prototype.hide = function () { rec({ op: "hideLabel", text: this.text }); };
  Label.prototype.show = function () { rec({ op: "showLabel", text: this.text }); };

  function InfoWindow(content, opts) {
    Events.call(this);
    this.content = content;
    this.options = opts || {};
    this.text = textOf(content);
    var title = null;
    var d = document.createElement("div");
    d.innerHTML = content;
    var b = d.querySelector("b.iw_poi_title");
    if (b) title = b.getAttribute("title");
    var links = [];
    d.querySelectorAll("a").forEach(function (a) { links.push([a.getAttribute("href"), a.getAttribute("target")]); });
    var body = d.querySelector("div.iw_poi_content");
    rec({ op: "InfoWindow", content: content, text: this.text, title: title, links: links,
          bodyHtml: body ? body.innerHTML : null, elements: d.getElementsByTagName("*").length });
  }
  InfoWindow.prototype = Object.create(Events.prototype);

  // The layer for many points: one overlay for a whole list of points.
  function PointCollection(points, opts) {
    Events.call(this);
    this.points = points;
    this.options = opts || {};
    collections.push(this);
    rec({ op: "PointCollection", count: points.length, valid: checkPoints(points), options: this.options,
          bounds: boundsOf(points) });
  }
  PointCollection.prototype = Object.create(Events.prototype);

  function control(kind) {
    return function (options) { this.kind = kind; this.options = options || {}; };
  }

  window.BMap = {
    Map: Map, Point: Point, Size: Size, Icon: Icon, Marker: Marker, Label: Label, InfoWindow: InfoWindow,
    PointCollection: PointCollection,
    NavigationControl: control("NavigationControl"),
    OverviewMapControl: control("OverviewMapControl"),
    ScaleControl: control("ScaleControl")
  };
  window.BMAP_ANCHOR_TOP_LEFT = "BMAP_ANCHOR_TOP_LEFT";
  window.BMAP_ANCHOR_TOP_RIGHT = "BMAP_ANCHOR_TOP_RIGHT";
  window.BMAP_ANCHOR_BOTTOM_LEFT = "BMAP_ANCHOR_BOTTOM_LEFT";
  window.BMAP_ANCHOR_BOTTOM_RIGHT = "BMAP_ANCHOR_BOTTOM_RIGHT";
  window.BMAP_NAVIGATION_CONTROL_LARGE = "BMAP_NAVIGATION_CONTROL_LARGE";
  ["BMAP_POINT_SIZE_TINY", "BMAP_POINT_SIZE_SMALLER", "BMAP_POINT_SIZE_SMALL", "BMAP_POINT_SIZE_NORMAL",
   "BMAP_POINT_SIZE_BIG", "BMAP_POINT_SIZE_BIGGER", "BMAP_POINT_SIZE_HUGE", "BMAP_POINT_SHAPE_CIRCLE",
   "BMAP_POINT_SHAPE_STAR", "BMAP_POINT_SHAPE_SQUARE", "BMAP_POINT_SHAPE_RHOMBUS", "BMAP_POINT_SHAPE_WATERDROP"
  ].forEach(function (name) { window[name] = name; });

  window.addEventListener("load", function () {
    if (markers.length) {
      rec({ op: "userClicksMarker" });
      markers[0].fire("click");
    } else if (collections.length && collections[0].points.length) {
      rec({ op: "userClicksPoint", point: pointOf(collections[0].points[0]) });
      collections[0].fire("click", collections[0].points[0]);
    }
    rec({ op: "loaded" });
  });
})();
)JS";
}

} // namespace mapsim
