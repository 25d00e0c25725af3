#!/usr/bin/python3
"""A stand-in for the GeoClue location service on a private bus.

Usage: fake_geoclue.py BUS_ADDRESS MODE [LAT LON ALT ACCURACY SECONDS]
MODE: "ok" starts clients and sends one location per Start; "deny" refuses
Start with AccessDenied; "noaccuracy" refuses to set RequestedAccuracyLevel
and otherwise acts as "ok"; "twice" sends two locations per Start. Every
call is written to stdout, one per line.
"""
import math
import sys

import dbus
import dbus.bus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

SERVICE = "org.freedesktop.GeoClue2"
MANAGER = SERVICE + ".Manager"
CLIENT = SERVICE + ".Client"
LOCATION = SERVICE + ".Location"
PROPS = "org.freedesktop.DBus.Properties"


def log(text):
    print(text, flush=True)


class Location(dbus.service.Object):
    def __init__(self, bus, path, values):
        super().__init__(bus, path)
        self.values = values

    @dbus.service.method(PROPS, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        log("Get %s" % name)
        lat, lon, alt, accuracy, seconds = self.values
        table = {
            "Latitude": dbus.Double(lat),
            "Longitude": dbus.Double(lon),
            "Altitude": dbus.Double(alt),
            "Accuracy": dbus.Double(accuracy),
            "Speed": dbus.Double(-1),
            "Heading": dbus.Double(-1),
            "Description": dbus.String(""),
            "Timestamp": dbus.Struct((dbus.UInt64(int(seconds)), dbus.UInt64(int(round((seconds % 1) * 1e6)))),
                                     signature="tt"),
        }
        return table[name]


class Client(dbus.service.Object):
    def __init__(self, bus, path, mode, values):
        super().__init__(bus, path)
        self.bus, self.path, self.mode, self.values = bus, path, mode, values
        self.props = {}
        self.count = 0

    @dbus.service.method(PROPS, in_signature="ssv", out_signature="")
    def Set(self, interface, name, value):
        if self.mode == "noaccuracy" and name == "RequestedAccuracyLevel":
            log("Refused %s" % name)
            raise dbus.exceptions.DBusException("not allowed", name="org.freedesktop.DBus.Error.AccessDenied")
        self.props[str(name)] = value
        log("Set %s %s" % (name, value))

    @dbus.service.method(CLIENT, in_signature="", out_signature="")
    def Start(self):
        log("Start %s" % self.props.get("DesktopId", ""))
        if self.mode == "deny":
            raise dbus.exceptions.DBusException("not allowed", name="org.freedesktop.DBus.Error.AccessDenied")
        self.count += 1
        path = "%s/Location/%d" % (self.path, self.count)
        Location(self.bus, path, self.values)
        GLib.timeout_add(50, lambda: self.LocationUpdated(dbus.ObjectPath("/"), dbus.ObjectPath(path)) and False)
        if self.mode == "twice":
            GLib.timeout_add(100, lambda: self.LocationUpdated(dbus.ObjectPath(path), dbus.ObjectPath(path)) and False)

    @dbus.service.method(CLIENT, in_signature="", out_signature="")
    def Stop(self):
        log("Stop")

    @dbus.service.signal(CLIENT, signature="oo")
    def LocationUpdated(self, old, new):
        return True


class Manager(dbus.service.Object):
    def __init__(self, bus, mode, values):
        super().__init__(bus, "/org/freedesktop/GeoClue2/Manager")
        self.bus, self.mode, self.values, self.clients = bus, mode, values, 0

    @dbus.service.method(MANAGER, in_signature="", out_signature="o")
    def CreateClient(self):
        self.clients += 1
        path = "/org/freedesktop/GeoClue2/Client/%d" % self.clients
        Client(self.bus, path, self.mode, self.values)
        log("CreateClient %s" % path)
        return dbus.ObjectPath(path)

    @dbus.service.method(MANAGER, in_signature="o", out_signature="")
    def DeleteClient(self, path):
        log("DeleteClient %s" % path)


def main():
    address, mode = sys.argv[1], sys.argv[2]
    values = [float(v) for v in sys.argv[3:8]] if len(sys.argv) >= 8 else [35.68, 139.75, 40.0, 12.0, 0.0]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName(SERVICE, bus)
    Manager(bus, mode, values)
    log("ready")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
