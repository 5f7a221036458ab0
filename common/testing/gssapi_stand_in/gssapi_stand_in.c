/* A stand-in for MIT Kerberos' GSS-API library (libgssapi_krb5.so.2), for tests only. FreeTDS logs
 * on with Windows authentication through GSS-API, which needs a Kerberos realm; in its place this
 * hands FreeTDS a fixed token at once, which the TDS test server takes as the Windows account of
 * the client. Only the functions FreeTDS calls are here, under the library's own symbol version. */

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

typedef uint32_t OM_uint32;
typedef struct {
    size_t length;
    void* value;
} gss_buffer_desc, *gss_buffer_t;
typedef void* gss_name_t;
typedef void* gss_ctx_id_t;
typedef void* gss_cred_id_t;
typedef void* gss_OID;
typedef void* gss_channel_bindings_t;

#define GSS_S_COMPLETE 0u
#define GSS_S_FAILURE (13u << 16)

static const char kToken[] = "orvalis-windows-login";
static char g_name;
static char g_context;

OM_uint32 gss_import_name(OM_uint32* minor, gss_buffer_t name, gss_OID type, gss_name_t* imported)
{
    (void)name;
    (void)type;
    *minor = 0;
    *imported = &g_name;
    return GSS_S_COMPLETE;
}

OM_uint32 gss_init_sec_context(OM_uint32* minor, gss_cred_id_t credential, gss_ctx_id_t* context, gss_name_t target,
                               gss_OID mechanism, OM_uint32 flags, OM_uint32 lifetime, gss_channel_bindings_t bindings,
                               gss_buffer_t input, gss_OID* actual_mechanism, gss_buffer_t output,
                               OM_uint32* granted_flags, OM_uint32* granted_lifetime)
{
    (void)credential;
    (void)target;
    (void)mechanism;
    (void)lifetime;
    (void)bindings;
    (void)input;
    *minor = 0;
    output->value = malloc(sizeof kToken - 1);
    if (!output->value)
        return GSS_S_FAILURE;
    memcpy(output->value, kToken, sizeof kToken - 1);
    output->length = sizeof kToken - 1;
    *context = &g_context;
    if (actual_mechanism)
        *actual_mechanism = NULL;
    if (granted_flags)
        *granted_flags = flags;
    if (granted_lifetime)
        *granted_lifetime = 0;
    return GSS_S_COMPLETE;
}

OM_uint32 gss_release_buffer(OM_uint32* minor, gss_buffer_t buffer)
{
    *minor = 0;
    free(buffer->value);
    buffer->value = NULL;
    buffer->length = 0;
    return GSS_S_COMPLETE;
}

OM_uint32 gss_release_name(OM_uint32* minor, gss_name_t* name)
{
    *minor = 0;
    *name = NULL;
    return GSS_S_COMPLETE;
}

OM_uint32 gss_delete_sec_context(OM_uint32* minor, gss_ctx_id_t* context, gss_buffer_t output)
{
    *minor = 0;
    *context = NULL;
    if (output)
        output->length = 0;
    return GSS_S_COMPLETE;
}
