# Sourced by the scripts that start a cluster. socket_options DIR gives the
# server's options for its Unix socket: it lives in DIR, the cluster's
# folder, worked out at each start (so a folder that moved starts where it
# is), and only the account that runs the server (and root) may use it. DIR
# is quoted for the shell through which pg_ctl starts the server, so that it
# may hold blanks or quotes.
socket_options() { printf -- "-c unix_socket_permissions=0700 -k '%s'" "${1//\'/\'\\\'\'}"; }
