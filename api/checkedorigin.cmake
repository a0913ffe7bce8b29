# brotela_checked_origin(<setting> <out>): the URL held by <setting>, without trailing slashes, in
# <out>; stops configuring unless it is an origin without a path, https, or plain http only to
# this machine (the local stand-in and tests), so that no build ever talks cleartext to a remote host.
function(brotela_checked_origin setting out)
    string(REGEX REPLACE "/+$" "" url "${${setting}}")
    set(port "(:[0-9]+)?")
    if(url MATCHES "^https://([A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])${port}$")
    elseif(url MATCHES "^http://(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])${port}$")
    else()
        message(FATAL_ERROR "${setting} is \"${${setting}}\": it must be an origin without a path, "
            "https://host[:port], or http:// only to localhost, 127.x.x.x or [::1].")
    endif()
    set(${out} "${url}" PARENT_SCOPE)
endfunction()
